# Included by steps.cmake: every tool the release step runs must be what its Debian
# package installed, as the package's own checksums say, and each that writes bytes of a
# release file (builds.table's [release tools]) must be of the package, at the version,
# that the SBOM in the release names: the one the notices step found when the executable
# was linked. A tool put first on PATH, or changed since, stops the release.
set(debian_stop stop_release)
include(${CMAKE_CURRENT_LIST_DIR}/../common/build-table.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../common/debian-package.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../common/release-tools.cmake)

# Stops unless the file the command is, found at <path>, is its Debian package's, as the
# package installed it.
function(check_tool_package command path)
    debian_package_of("${path}" found)
    debian_verify(${found_package} "${command} (${path})")
endfunction()

# Asks dpkg's database at once about every tool a release may run: those builds.table
# says the builds need, as PATH finds them.
function(prefetch_release_tools)
    build_table_last_row(tools last)
    set(files "")
    foreach(index RANGE ${last})
        build_table_row(tools ${index} row_)
        set(tool "${row_command}")
        unset(found)
        if(NOT row_needed_to STREQUAL "build")
            continue()
        elseif(IS_ABSOLUTE "${tool}")
            set(found "${tool}")
        else()
            find_program(found "${tool}" NO_CACHE NO_DEFAULT_PATH PATHS ENV PATH)
        endif()
        if(found AND EXISTS "${found}")
            list(APPEND files "${found}")
        endif()
    endforeach()
    debian_prefetch(${files})
endfunction()

# Stops unless each tool that writes bytes of this build's release files is what the
# SBOM's formulation names, the package and its version, and as that package installed
# it.
function(check_release_tools)
    prefetch_release_tools()
    set(sbom_file "${CREDIT_BANNER_NOTICES_DIR}/credit-banner.cdx.json")
    if(NOT EXISTS "${sbom_file}")
        stop_release("${sbom_file}, made when the executable is linked, is missing: link "
            "it again (cmake --build --preset ${CREDIT_BANNER_BUILD} --clean-first)")
    endif()
    file(READ "${sbom_file}" sbom)
    string(JSON count ERROR_VARIABLE error LENGTH "${sbom}" formulation 0 components)
    if(error)
        stop_release("${sbom_file} names no tools that built the release: ${error}")
    endif()
    set(named "")
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
        string(JSON ref ERROR_VARIABLE error GET "${sbom}" formulation 0 components ${index} bom-ref)
        string(JSON version ERROR_VARIABLE error GET "${sbom}" formulation 0 components ${index} version)
        if(ref MATCHES "^build-tool:(.+)$")
            set(named_${CMAKE_MATCH_1} "${version}")
            list(APPEND named "${CMAKE_MATCH_1} ${version}")
        endif()
    endforeach()
    list(JOIN named ", " named)
    release_tools_of("${release_formats}" tools roles)
    foreach(tool IN LISTS tools)
        if(NOT IS_ABSOLUTE "${tool}")
            find_release_tool(path "${tool}")
        endif()
        resolve_release_tool("${tool}" found)
        if(NOT DEFINED named_${found_package})
            stop_release("${tool} is ${found_file}, of the Debian package ${found_package} "
                "${found_version}, but the SBOM of the release names no such package among "
                "the tools that made it (${named}): put the tool that the executable was "
                "linked with first on PATH, or link it again with this one (cmake --build "
                "--preset ${CREDIT_BANNER_BUILD} --clean-first)")
        elseif(NOT named_${found_package} STREQUAL found_version)
            stop_release("${tool} is ${found_file}, of the Debian package ${found_package} "
                "${found_version}, but the SBOM of the release names ${found_package} "
                "${named_${found_package}}, which it was at when the executable was linked: "
                "link it again (cmake --build --preset ${CREDIT_BANNER_BUILD} --clean-first)")
        endif()
    endforeach()
endfunction()
