# The tools that write bytes of a build's release files, as the [release tools] of
# builds.table names them, each resolved to the file it runs and to the Debian package
# that installed that file, whose files are checked against the package's own checksums.
# The record lists them for the notices step, which names them in the SBOM when the
# executable is linked; the release step runs them only when they are still what the SBOM
# names. Needs build-table.cmake and debian-package.cmake.
include_guard(GLOBAL)

# Sets <tools> to each tool that writes bytes of one of the formats, and <roles> to what
# each is to the release: two lists of one item a tool.
function(release_tools_of formats tools roles)
    build_table_last_row("release tools" last)
    set(found_tools "")
    set(found_roles "")
    foreach(index RANGE ${last})
        build_table_row("release tools" ${index} row_)
        string(REPLACE " " ";" tool_formats "${row_formats}")
        foreach(format IN LISTS formats)
            if(format IN_LIST tool_formats)
                list(APPEND found_tools "${row_tool}")
                list(APPEND found_roles "${row_role}")
                break()
            endif()
        endforeach()
    endforeach()
    set(${tools} "${found_tools}" PARENT_SCOPE)
    set(${roles} "${found_roles}" PARENT_SCOPE)
endfunction()

# Sets <result> to the file the tool is: a command, as PATH finds it, or a file; stops,
# naming the tool, where there is none.
function(release_tool_file tool result)
    if(IS_ABSOLUTE "${tool}")
        set(file "${tool}")
        if(NOT EXISTS "${file}")
            debian_stop_step("${file}, which the release files are made with, is missing")
        endif()
    else()
        # Found anew: a value given on the command line is not the tool on PATH.
        unset(release_tool_file)
        find_program(release_tool_file "${tool}" NO_CACHE NO_DEFAULT_PATH PATHS ENV PATH)
        if(NOT release_tool_file)
            debian_stop_step("${tool}, which the release files are made with, is not on PATH")
        endif()
        set(file "${release_tool_file}")
    endif()
    set(${result} "${file}" PARENT_SCOPE)
endfunction()

# Sets <prefix>_file to the file the tool is, and <prefix>_package, _name, _version and
# _arch to its Debian package, once that package's files are checked; stops, naming the
# tool and what is wrong.
function(resolve_release_tool tool prefix)
    release_tool_file("${tool}" file)
    debian_package_of("${file}" found)
    debian_verify(${found_package} "${tool} (${file})")
    set(${prefix}_file "${file}" PARENT_SCOPE)
    foreach(field IN ITEMS package name version arch)
        set(${prefix}_${field} "${found_${field}}" PARENT_SCOPE)
    endforeach()
endfunction()
