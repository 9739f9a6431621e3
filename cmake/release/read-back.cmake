# Reads a release file back, inside the packaging step, with readers that did not write it
# (read-back.py: Python's own tarfile, gzip and zipfile, python3-debian, python3-rpm, run by
# Debian's python3), so that a tool that writes one thing and reads back another cannot
# pass its own work. Included by make-release.cmake, after steps.cmake.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/../common/json-list.cmake)

# Stops, naming its Debian package, unless the file is there.
function(require_release_file path)
    if(NOT EXISTS "${path}")
        build_table_tool_package("${path}" package)
        stop_release("${path} is not installed; the release of ${CREDIT_BANNER_BUILD} reads its "
            "files back with it. Install it with: sudo apt-get install ${package}")
    endif()
endfunction()

# Reads the release file back as the given format, and sets in the caller's scope
# read_back_entries and read_back_files, the lists of its entries and of its files' hashes
# as read-back.py prints them; read_back_control_entries and read_back_control_files, those
# of a .deb's control archive; and read_back_field_<name>, each field's value.
function(read_back format file)
    set(python /usr/bin/python3)
    require_release_file(${python})
    if(format STREQUAL "deb")
        require_release_file(/usr/lib/python3/dist-packages/debian/debfile.py)
    elseif(format STREQUAL "rpm")
        require_release_file(/usr/lib/python3/dist-packages/rpm/__init__.py)
    endif()
    cmake_path(GET file FILENAME name)
    # Isolated: no PYTHONPATH or module of the user's can stand in for the readers.
    run_release_step("Reading ${name} back with Python's readers"
        COMMAND "${python}" -I "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/read-back.py" ${format}
            "${file}")
    set(found "${step_output}")
    foreach(list IN ITEMS entries files control_entries control_files)
        string(JSON type ERROR_VARIABLE error TYPE "${found}" ${list})
        if(error OR NOT type STREQUAL "ARRAY")
            stop_release("Reading ${name} back gave no list of its ${list}: ${error}${type}")
        endif()
        json_array_as_list("${found}" items ${list})
        set(read_back_${list} "${items}" PARENT_SCOPE)
    endforeach()
    string(JSON count ERROR_VARIABLE error LENGTH "${found}" fields)
    if(error)
        stop_release("Reading ${name} back gave no fields: ${error}")
    endif()
    if(count GREATER 0)
        math(EXPR last "${count} - 1")
        foreach(index RANGE ${last})
            string(JSON field MEMBER "${found}" fields ${index})
            string(JSON value GET "${found}" fields "${field}")
            set(read_back_field_${field} "${value}" PARENT_SCOPE)
        endforeach()
    endif()
endfunction()

# Stops unless the files read back ("<sha256> <path>" items) are, below the prefix, each
# file of the component, the same to the byte as the file the build made.
function(compare_read_back_files what component prefix files)
    set(expected "")
    foreach(path product IN ZIP_LISTS release_paths_${component} release_sources_${component})
        file(SHA256 "${product}" hash)
        list(APPEND expected "${hash} ${prefix}${path}")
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

# The checks of each format's release file <file>, read back as the build's files of the
# component it holds: run by the step that made it (tarball.cmake, zip.cmake, deb.cmake,
# rpm.cmake), each once the file's own tools have read it back.

# Stops unless the entries read back are the component's, below the prefix, each with the
# suffix, and the prefix's own folder first where it is given.
function(compare_read_back_entries what component prefix suffix)
    component_entries(${component} "${prefix}" paths modes)
    list(PREPEND paths "${prefix}")
    list(PREPEND modes drwxr-xr-x)
    entry_lines("${paths}" "${modes}" "${suffix}" expected)
    compare_entries("${what}, read back," "${read_back_entries}" "${expected}")
endfunction()

# The tarball: the component's tree in the one folder, owned by 0, dated the release time,
# and no pax header of a tar other than GNU tar.
function(check_tarball_read_back file component folder)
    cmake_path(GET file FILENAME name)
    read_back(tar.gz "${file}")
    compare_read_back_fields("${name}" pax "")
    compare_read_back_entries("${name}" ${component} "${folder}/"
        "0/0 ${CREDIT_BANNER_RELEASE_TIME}")
    compare_read_back_files("${name}" ${component} "${folder}/" "${read_back_files}")
endfunction()

# The zip: the component's tree in the one folder, with no owner, extra field or comment,
# dated the release time as a zip keeps it.
function(check_zip_read_back file component folder)
    cmake_path(GET file FILENAME name)
    read_back(zip "${file}")
    compare_read_back_fields("${name}" comment "")
    zip_release_time(zip_time)
    compare_read_back_entries("${name}" ${component} "${folder}/" "- ${zip_time}")
    compare_read_back_files("${name}" ${component} "${folder}/" "${read_back_files}")
endfunction()

# The Debian package: its members, its format and its control fields; its control archive,
# holding the control and md5sums files of the given folder, the package's DEBIAN folder;
# and the component's tree, owned by root, dated the release time.
function(check_deb_read_back file component control_folder)
    cmake_path(GET file FILENAME name)
    read_back(deb "${file}")
    compare_read_back_fields("${name}" members "debian-binary control.tar.xz data.tar.xz"
        format 2.0 Package "${PROJECT_NAME}" Version "${CREDIT_BANNER_RELEASE_LABEL}"
        Architecture "${CREDIT_BANNER_ARCH}" Pre-Depends "" Depends "" Recommends "")
    set(owned "0/0 root/root ${CREDIT_BANNER_RELEASE_TIME}")
    compare_entries("The control part of ${name}, read back," "${read_back_control_entries}"
        "./ drwxr-xr-x ${owned};./control -rw-r--r-- ${owned};./md5sums -rw-r--r-- ${owned}")
    file(SHA256 "${control_folder}/control" control_hash)
    file(SHA256 "${control_folder}/md5sums" md5sums_hash)
    compare_entries("The control files of ${name}, read back," "${read_back_control_files}"
        "${control_hash} ./control;${md5sums_hash} ./md5sums")
    compare_read_back_entries("${name}" ${component} "./" "${owned}")
    compare_read_back_files("${name}" ${component} "./" "${read_back_files}")
endfunction()

# The RPM package: its tags, with the given licence and the payload's compressor and level;
# nothing required but rpm's own features; and the component's files and the folders of the
# program's own, owned by root, dated the release time.
function(check_rpm_read_back file component licence compressor level)
    cmake_path(GET file FILENAME name)
    read_back(rpm "${file}")
    compare_read_back_fields("${name}" NAME "${PROJECT_NAME}" VERSION "${CREDIT_BANNER_RELEASE_LABEL}"
        RELEASE 1 ARCH "${CREDIT_BANNER_RPM}" OS linux LICENSE "${licence}"
        PAYLOADCOMPRESSOR "${compressor}" PAYLOADFLAGS "${level}")
    if(NOT read_back_field_REQUIRES MATCHES "^rpmlib\\([^ ]+\\)( rpmlib\\([^ ]+\\))*$")
        stop_release("${name} requires more than rpm's own features, read back: ${read_back_field_REQUIRES}")
    endif()
    component_entries(${component} "/" paths modes)
    set(listed_paths "")
    set(listed_modes "")
    foreach(path mode IN ZIP_LISTS paths modes)
        if(NOT mode STREQUAL "drwxr-xr-x" OR path MATCHES "/credit-banner/$")
            list(APPEND listed_paths "${path}")
            list(APPEND listed_modes "${mode}")
        endif()
    endforeach()
    entry_lines("${listed_paths}" "${listed_modes}" "root/root ${CREDIT_BANNER_RELEASE_TIME}"
        expected)
    compare_entries("${name}, read back," "${read_back_entries}" "${expected}")
    compare_read_back_files("${name}" ${component} "/" "${read_back_files}")
endfunction()
