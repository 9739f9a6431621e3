# Reads a release file back, inside the packaging step, with readers that did not write it
# (read-back.py: Python's own tarfile, gzip and zipfile, python3-debian, python3-rpm, run by
# Debian's python3), so that a tool that writes one thing and reads back another cannot
# pass its own work. Included by make-release.cmake, after steps.cmake.
include_guard(GLOBAL)

# Stops, naming its Debian package, unless the file is there.
function(require_release_file path)
    if(NOT EXISTS "${path}")
        build_table_tool_package("${path}" package)
        stop_release("${path} is not installed; the release of ${CREDIT_BANNER_BUILD} reads its "
            "files back with it. Install it with: sudo apt-get install ${package}")
    endif()
endfunction()

# Reads ${release_file} back as the given format, and sets in the caller's scope
# read_back_entries and read_back_files, the lists of its entries and of its files' hashes
# as read-back.py prints them; read_back_control_entries and read_back_control_files, those
# of a .deb's control archive; and read_back_field_<name>, each field's value.
function(read_back format)
    set(python /usr/bin/python3)
    require_release_file(${python})
    if(format STREQUAL "deb")
        require_release_file(/usr/lib/python3/dist-packages/debian/debfile.py)
    elseif(format STREQUAL "rpm")
        require_release_file(/usr/lib/python3/dist-packages/rpm/__init__.py)
    endif()
    # Isolated: no PYTHONPATH or module of the user's can stand in for the readers.
    run_release_step("Reading ${name} back with Python's readers"
        COMMAND "${python}" -I "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/read-back.py" ${format}
            "${release_file}")
    string(REGEX MATCHALL "[^\n]+" lines "${step_output}")
    # Each list, and the kind of line that adds to it.
    set(pairs "entries|entry" "files|file" "control_entries|control-entry"
        "control_files|control-file")
    foreach(pair IN LISTS pairs)
        string(REGEX REPLACE "[|].*" "" variable "${pair}")
        set(${variable} "")
    endforeach()
    foreach(line IN LISTS lines)
        if(line MATCHES "^field ([^ ]+) (.*)$")
            set(read_back_field_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}" PARENT_SCOPE)
            continue()
        endif()
        set(known FALSE)
        foreach(pair IN LISTS pairs)
            string(REGEX REPLACE "[|].*" "" variable "${pair}")
            string(REGEX REPLACE ".*[|]" "" kind "${pair}")
            if(line MATCHES "^${kind} (.+)$")
                list(APPEND ${variable} "${CMAKE_MATCH_1}")
                set(known TRUE)
            endif()
        endforeach()
        if(NOT known)
            stop_release("Reading ${name} back gave a line it cannot have read: ${line}")
        endif()
    endforeach()
    foreach(pair IN LISTS pairs)
        string(REGEX REPLACE "[|].*" "" variable "${pair}")
        set(read_back_${variable} "${${variable}}" PARENT_SCOPE)
    endforeach()
endfunction()

# Stops unless the files read back ("<sha256> <path>" items) are, below the prefix, each
# file of the component, the same to the byte as the file the build made.
function(compare_read_back_files what component prefix files)
    set(expected "")
    foreach(file IN LISTS release_files_${component})
        # "<path>|<mode>|<the build's file>"
        string(REGEX MATCH "^([^|]*)[|][^|]*[|](.*)$" parts "${file}")
        file(SHA256 "${CMAKE_MATCH_2}" hash)
        list(APPEND expected "${hash} ${prefix}${CMAKE_MATCH_1}")
    endforeach()
    compare_entries("The files of ${what}, read back," "${files}" "${expected}")
endfunction()

# Stops unless each field read back, of the pairs of a field and its value that follow the
# release file's name, has the value; an empty value stands for a field it must not have.
function(compare_read_back_fields what)
    math(EXPR last "${ARGC} - 1")
    foreach(index RANGE 1 ${last} 2)
        math(EXPR next "${index} + 1")
        set(field "${ARGV${index}}")
        set(value "${ARGV${next}}")
        set(found "${read_back_field_${field}}")
        if(NOT found STREQUAL value)
            stop_release("${what} says ${field} '${found}', not '${value}', as it is read back")
        endif()
    endforeach()
endfunction()
