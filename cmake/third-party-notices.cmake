# Run at install time (by `cmake --install` and by cpack) for a released build: finds the
# third-party code linked into the executable, from the linker's map, and installs its
# licence notices and a CycloneDX SBOM of it beside the program's documentation. Each
# piece is looked up in the Debian package that installed it, so that every build names
# the runtime of its own architecture. Set by the install rule: notices_map_file,
# notices_compiler, notices_binary_dir, notices_destination, notices_version.
cmake_minimum_required(VERSION 3.25)

# The code the linker may take from the toolchain: the Debian source package it comes
# from, the name it is known by upstream, what it is, and its licence, as an SPDX
# expression.
set(known_runtimes
    "^musl$" musl "C library" "MIT"
    "^mingw-w64$" mingw-w64 "C library"
        "ZPL-2.1 AND BSD-2-Clause AND BSD-3-Clause AND ISC AND LicenseRef-public-domain"
    "^gcc-([0-9]+(-cross)?|mingw-w64)$" libgcc "compiler runtime"
        "GPL-3.0-or-later WITH GCC-exception-3.1")

function(stop_notices)
    # By index, not by ARGN, which would split a message at its semicolons.
    set(text "")
    math(EXPR last "${ARGC} - 1")
    foreach(index RANGE ${last})
        string(APPEND text "${ARGV${index}}")
    endforeach()
    message(FATAL_ERROR "${text}\nWithout them the notices and SBOM of credit-banner "
        "cannot be made, and neither can its install or release archive.")
endfunction()

find_program(dpkg_query dpkg-query NO_CACHE NO_DEFAULT_PATH PATHS ENV PATH)
if(NOT dpkg_query)
    stop_notices("dpkg-query is not on PATH: the notices are taken from the Debian packages "
        "of the toolchain, on a Debian system")
endif()

# Sets <prefix>_package, _version and _arch to the Debian package that installed the
# file, or stops.
function(debian_package_of file prefix)
    file(REAL_PATH "${file}" real_file)
    execute_process(COMMAND "${dpkg_query}" --search "${real_file}"
        RESULT_VARIABLE status OUTPUT_VARIABLE found ERROR_VARIABLE errors)
    if(NOT status EQUAL 0 OR NOT found MATCHES "^([^:, ]+(:[a-z0-9]+)?): ")
        stop_notices("No Debian package holds ${real_file} (dpkg-query: "
            "${status} ${errors})")
    endif()
    set(package ${CMAKE_MATCH_1})
    execute_process(
        COMMAND "${dpkg_query}" --show "--showformat=\${Version}\\n\${Architecture}\\n\${source:Package}"
            ${package}
        RESULT_VARIABLE status OUTPUT_VARIABLE fields ERROR_VARIABLE errors)
    string(REPLACE "\n" ";" fields "${fields}")
    list(LENGTH fields count)
    if(NOT status EQUAL 0 OR NOT count EQUAL 3)
        stop_notices("dpkg-query cannot say which version of ${package} is installed: ${errors}")
    endif()
    list(GET fields 0 version)
    list(GET fields 1 arch)
    list(GET fields 2 source)
    string(REGEX REPLACE ":.*" "" ${prefix}_name ${package})
    set(${prefix}_package ${package} PARENT_SCOPE)
    set(${prefix}_name ${${prefix}_name} PARENT_SCOPE)
    set(${prefix}_version ${version} PARENT_SCOPE)
    set(${prefix}_arch ${arch} PARENT_SCOPE)
    set(${prefix}_source ${source} PARENT_SCOPE)
endfunction()

# The value as a JSON string.
function(json_string value result)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    set(${result} "\"${value}\"" PARENT_SCOPE)
endfunction()

# Appends to the JSON array at the given member path of the document an object made of
# the given name and string value pairs.
function(json_append_object document)
    set(object "{}")
    set(pairs ${ARGN})
    list(FIND pairs -- separator)
    list(SUBLIST pairs 0 ${separator} path)
    math(EXPR first "${separator} + 1")
    list(SUBLIST pairs ${first} -1 pairs)
    while(pairs)
        list(POP_FRONT pairs name value)
        json_string("${value}" value)
        string(JSON object SET "${object}" ${name} "${value}")
    endwhile()
    string(JSON length LENGTH "${${document}}" ${path})
    string(JSON ${document} SET "${${document}}" ${path} ${length} "${object}")
    set(${document} "${${document}}" PARENT_SCOPE)
endfunction()

function(purl_of prefix result)
    set(${result} "pkg:deb/debian/${${prefix}_name}@${${prefix}_version}?arch=${${prefix}_arch}"
        PARENT_SCOPE)
endfunction()

# The files the linker took from outside the build: object files it loaded whole, and
# archives it took members from.
if(NOT EXISTS "${notices_map_file}")
    stop_notices("The linker's map ${notices_map_file} is missing: build the project first")
endif()
file(STRINGS "${notices_map_file}" map_lines REGEX "^(LOAD /|/[^ ]+\\.a\\()")
set(linked_files "")
foreach(line IN LISTS map_lines)
    # An archive that is loaded gives only the members listed apart.
    if(line MATCHES "^LOAD .*\\.a$")
        continue()
    endif()
    string(REGEX REPLACE "^LOAD |\\(.*" "" file "${line}")
    cmake_path(NORMAL_PATH file)
    list(APPEND linked_files "${file}")
endforeach()
list(REMOVE_DUPLICATES linked_files)

# One component for each Debian package those files came from.
set(packages "")
foreach(file IN LISTS linked_files)
    string(FIND "${file}" "${notices_binary_dir}/" in_build)
    if(in_build EQUAL 0)
        continue()
    endif()
    debian_package_of("${file}" linked)
    list(APPEND packages ${linked_package})
    set(component_of_${linked_package} "")
    foreach(field IN ITEMS name version arch source)
        set(${linked_package}_${field} "${linked_${field}}")
    endforeach()
endforeach()
list(REMOVE_DUPLICATES packages)
list(SORT packages)
if(NOT packages)
    stop_notices("The linker's map ${notices_map_file} names no file from the toolchain")
endif()

set(notices_head "credit-banner ${notices_version} contains code of others, linked into its \
executable, under these licences:\n")
set(notices_body "")
set(bom [[{"bomFormat": "CycloneDX", "specVersion": "1.6", "version": 1,
  "metadata": {"component": {}}, "components": [], "dependencies": [], "formulation": []}]])
string(JSON bom SET "${bom}" "$schema" [["http://cyclonedx.org/schema/bom-1.6.schema.json"]])
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    string(TIMESTAMP timestamp "%Y-%m-%dT%H:%M:%SZ" UTC)
    string(JSON bom SET "${bom}" metadata timestamp "\"${timestamp}\"")
endif()
json_string("${notices_version}" version)
string(JSON bom SET "${bom}" metadata component
    "{\"type\": \"application\", \"bom-ref\": \"credit-banner\", \"name\": \"credit-banner\", \"version\": ${version}}")
set(dependencies "[]")

foreach(package IN LISTS packages)
    set(name "")
    set(runtimes ${known_runtimes})
    while(runtimes)
        list(POP_FRONT runtimes source_pattern runtime_name role licence)
        if(${package}_source MATCHES "${source_pattern}")
            set(name ${runtime_name})
            set(${package}_role ${role})
            break()
        endif()
    endwhile()
    if(name STREQUAL "")
        stop_notices("${package} (source package ${${package}_source}) is linked into "
            "credit-banner, but its licence is not known: add it to the table in "
            "${CMAKE_CURRENT_LIST_FILE}")
    endif()
    set(copyright "/usr/share/doc/${${package}_name}/copyright")
    if(NOT EXISTS "${copyright}")
        stop_notices("${package} is linked into credit-banner, but its licence notice "
            "${copyright} is missing")
    endif()
    # The upstream version: the Debian one without its epoch and revision.
    string(REGEX REPLACE "^[0-9]+:|-[^-]*$" "" upstream_version "${${package}_version}")
    purl_of(${package} purl)
    file(READ "${copyright}" notice)
    string(APPEND notices_head "\n  ${name} ${upstream_version}, licence ${licence}, from the \
Debian package ${package} ${${package}_version}")
    string(APPEND notices_body "\n\n==== ${name} ${upstream_version}: \
${copyright} of ${package} ====\n\n${notice}")
    json_append_object(bom components -- type library bom-ref ${package} name ${name}
        version ${upstream_version} purl ${purl})
    string(JSON last LENGTH "${bom}" components)
    math(EXPR last "${last} - 1")
    json_string("${licence}" licence)
    string(JSON bom SET "${bom}" components ${last} licenses "[{\"expression\": ${licence}}]")
    json_string(${package} ref)
    string(JSON length LENGTH "${dependencies}")
    string(JSON dependencies SET "${dependencies}" ${length} "${ref}")
endforeach()
string(JSON bom SET "${bom}" dependencies 0
    "{\"ref\": \"credit-banner\", \"dependsOn\": ${dependencies}}")
foreach(package IN LISTS packages)
    json_append_object(bom dependencies -- ref ${package})
endforeach()

# What built it: the compiler proper, the linker, and CMake, by their Debian packages.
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
string(JSON bom SET "${bom}" formulation 0 [[{"bom-ref": "build", "components": []}]])
foreach(role_file IN ITEMS "compiler|${compiler}" "linker|${linker}" "build system|${CMAKE_COMMAND}")
    string(REPLACE "|" ";" role_file "${role_file}")
    list(GET role_file 0 role)
    list(GET role_file 1 file)
    debian_package_of("${file}" tool)
    purl_of(tool purl)
    json_append_object(bom formulation 0 components -- type application
        bom-ref "build-tool:${tool_package}" name ${tool_name} version ${tool_version}
        description "the ${role}" purl ${purl})
endforeach()
foreach(package IN LISTS packages)
    if(${package}_role STREQUAL "C library")
        purl_of(${package} purl)
        json_append_object(bom formulation 0 components -- type library
            bom-ref "build-tool:${package}" name ${${package}_name}
            version ${${package}_version} description "the ${${package}_role}" purl ${purl})
    endif()
endforeach()

string(RANDOM LENGTH 12 scratch_name)
set(scratch "${notices_binary_dir}/third-party-notices-${scratch_name}")
file(WRITE "${scratch}/THIRD-PARTY-NOTICES.txt" "${notices_head}${notices_body}")
file(WRITE "${scratch}/credit-banner.cdx.json" "${bom}\n")
file(INSTALL "${scratch}/THIRD-PARTY-NOTICES.txt" "${scratch}/credit-banner.cdx.json"
    DESTINATION "${CMAKE_INSTALL_PREFIX}/${notices_destination}")
file(REMOVE_RECURSE "${scratch}")
