# Run by make-notices.cmake, in a cmake of its own: finds the code of others that the
# linker took into the executable, from its map, the Debian package each object came from
# and the paragraph of that package's copyright file that covers the object's source, then
# writes the four files into notices_scratch_dir. The build's facts come from its record,
# the file `record` names.
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/stop.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../common/read-record.cmake)
read_record("${record}")
foreach(pair IN ITEMS "map_file|map_file" "compiler|tools;compiler" "objdump|tools;objdump"
        "binary_dir|binary_dir" "version|version" "label|release;label" "release_time|release;time"
        "source_commit|release;commit" "licence_file|licence_file")
    string(FIND "${pair}" "|" separator)
    string(SUBSTRING "${pair}" 0 ${separator} name)
    math(EXPR separator "${separator} + 1")
    string(SUBSTRING "${pair}" ${separator} -1 path)
    record_get(notices_${name} ${path})
endforeach()

if(NOT notices_release_time MATCHES "^[0-9]+$")
    stop_notices("The release time must be a whole number of seconds, not "
        "'${notices_release_time}'")
endif()
string(LENGTH "${notices_source_commit}" commit_length)
if(NOT notices_source_commit MATCHES "^[0-9a-f]*$"
        OR NOT commit_length MATCHES "^(0|40|64)$")
    stop_notices("The release's commit must be a git commit's full hash, or empty, not "
        "'${notices_source_commit}'")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/third-party-components.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/debian-package.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/linked-objects.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/dep5-copyright.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/purl.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/third-party-licences.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/own-licence.cmake)

# The objects taken from each Debian package, and what is known of the package.
linked_objects("${notices_map_file}" "${notices_binary_dir}" objects)
set(packages "")
set(files_read "")
foreach(object IN LISTS objects)
    string(REGEX REPLACE "\\(.*" "" file "${object}")
    if(NOT file IN_LIST files_read)
        list(APPEND files_read "${file}")
        read_object_sources("${notices_objdump}" "${file}")
        debian_package_of("${file}" linked)
        set(package_of_${file} "${linked_package}")
        if(NOT linked_package IN_LIST packages)
            list(APPEND packages "${linked_package}")
            foreach(field IN ITEMS name version arch source)
                set(${linked_package}_${field} "${linked_${field}}")
            endforeach()
        endif()
    endif()
    list(APPEND ${package_of_${file}}_objects "${object}")
endforeach()
list(SORT packages)

foreach(package IN LISTS packages)
    set(runtimes ${third_party_components})
    set(${package}_component "")
    while(runtimes)
        list(POP_FRONT runtimes source_pattern component role)
        if(${package}_source MATCHES "${source_pattern}")
            set(${package}_component ${component})
            set(${package}_role "${role}")
            break()
        endif()
    endwhile()
    if(${package}_component STREQUAL "")
        stop_notices("${package} (source package ${${package}_source}) is linked into "
            "credit-banner, but its licence is not known: add it to the components of "
            "${CMAKE_CURRENT_LIST_DIR}/third-party-components.cmake")
    endif()
    set(${package}_copyright_file "/usr/share/doc/${${package}_name}/copyright")
    if(NOT EXISTS "${${package}_copyright_file}")
        stop_notices("${package} is linked into credit-banner, but its copyright file "
            "${${package}_copyright_file} is missing")
    endif()
    # The upstream version: the Debian one without its epoch and revision.
    string(REGEX REPLACE "^[0-9]+:|-[^-]*$" "" ${package}_upstream_version "${${package}_version}")
    debian_purl("${${package}_name}" "${${package}_version}" "${${package}_arch}" ${package}_purl)
    find_licences(${package})
endforeach()

# What built it: the compiler proper, the linker and CMake, by their Debian packages.
function(program_of_compiler program result)
    execute_process(COMMAND "${notices_compiler}" -print-prog-name=${program}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}")
        find_program(path_found "${path}" NO_CACHE)
        set(path "${path_found}")
    endif()
    if(NOT EXISTS "${path}")
        stop_notices("${notices_compiler} names no ${program} that it runs")
    endif()
    set(${result} "${path}" PARENT_SCOPE)
endfunction()
program_of_compiler(cc1plus compiler)
program_of_compiler(ld linker)
set(tools "")
foreach(role_file IN ITEMS "compiler|${compiler}" "linker|${linker}" "build system|${CMAKE_COMMAND}")
    string(FIND "${role_file}" "|" separator)
    string(SUBSTRING "${role_file}" 0 ${separator} role)
    math(EXPR separator "${separator} + 1")
    string(SUBSTRING "${role_file}" ${separator} -1 file)
    debian_package_of("${file}" tool)
    list(APPEND tools ${tool_package})
    foreach(field IN ITEMS name version arch)
        set(tool_${tool_package}_${field} "${tool_${field}}")
    endforeach()
    set(tool_${tool_package}_role "${role}")
endforeach()

# The licence of the executable as a whole: the program's own, and each term of the
# licence of each component linked in, once each.
set(licences ${credit_banner_spdx_licence})
foreach(package IN LISTS packages)
    string(REPLACE " AND " ";" terms "${${package}_licence}")
    list(APPEND licences ${terms})
endforeach()
list(REMOVE_DUPLICATES licences)
list(JOIN licences " AND " executable_licence)

include(${CMAKE_CURRENT_LIST_DIR}/../common/json.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../common/time.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/write-notices.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/write-sbom.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/write-copyright.cmake)
write_notices("${notices_scratch_dir}/THIRD-PARTY-NOTICES.txt")
write_sbom("${notices_scratch_dir}/credit-banner.cdx.json")
write_copyright("${notices_scratch_dir}/copyright")
file(WRITE "${notices_scratch_dir}/licence" "${executable_licence}\n")
