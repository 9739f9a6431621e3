# Run at each link of a released build's executable, before the linker (wired by
# cmake/configure/build-environment.cmake): stops the link unless every header the
# compiler, or windres's preprocessor, read, as its depfile of each object lists it, and
# every compiler program the build runs (the compiler, and a wrapper's, as the driver names
# it: the driver proper, cc1plus, as, collect2, ld; windres, and the preprocessor it runs
# and that one's cc1) is a file of a Debian package, as the package installed it
# (dpkg --verify). A header put on a search path, or a compiler swapped behind a wrapper,
# stops the link, naming it. The build's own files (below the source and build folders) are
# the project's. Each file checked, with what it is to the build, is then written to
# inputs_file, a line each, "<role>|<file>", from which the notices step names each one's
# package in the SBOM: the packages checked here are the packages it names. The file is
# removed first, and written only once every input has passed.
#
#   cmake -D compiler=<compiler> -D programs=<program;...> -D objects=<object;...>
#         -D source_dir=<folder> -D binary_dir=<folder> -D make_program=<make or ninja>
#         -D inputs_file=<file> -P build-inputs.cmake
# programs are the other programs of the build that compile (windres), checked alone.
cmake_policy(VERSION 3.25)
function(stop_build_inputs)
    string(CONCAT message ${ARGN})
    message(FATAL_ERROR "${message}\nThe executable was not linked.")
endfunction()
set(debian_stop stop_build_inputs)
include(${CMAKE_CURRENT_LIST_DIR}/../common/debian-package.cmake)
set(ENV{LC_ALL} C)
if(NOT inputs_file)
    stop_build_inputs("build-inputs.cmake was given no inputs_file to write")
endif()
file(REMOVE "${inputs_file}")
set(inputs "")

# Sets <headers> to the files the depfile of the object lists (Make's syntax: the object,
# ":", then each file, a blank escaped with "\"), or, where Ninja took the depfile into
# its own log, that log's list.
function(headers_of object headers)
    if(EXISTS "${object}.d")
        file(READ "${object}.d" rule)
        string(REPLACE "\\\n" " " rule "${rule}")
        string(REPLACE "\\ " "\t" rule "${rule}")
        string(REGEX REPLACE "^[^:]*: " "" rule "${rule}")
    elseif(make_program MATCHES "ninja")
        cmake_path(RELATIVE_PATH object BASE_DIRECTORY "${binary_dir}" OUTPUT_VARIABLE relative)
        cmake_path(NORMAL_PATH relative)
        execute_process(COMMAND "${make_program}" -t deps "${relative}"
            WORKING_DIRECTORY "${binary_dir}"
            RESULT_VARIABLE status OUTPUT_VARIABLE listed ERROR_VARIABLE errors)
        # Its object's line, then each file on a line of its own, indented by four blanks.
        string(REGEX MATCHALL "\n    [^\n]+" files "${listed}")
        if(NOT status EQUAL 0 OR NOT listed MATCHES "#deps [1-9]" OR NOT files)
            stop_build_inputs("Ninja keeps no list of the headers ${object} was compiled "
                "from (status ${status}): ${listed}${errors}")
        endif()
        list(TRANSFORM files REPLACE "^\n    " "")
        string(REPLACE " " "\t" rule "${files}")
        string(REPLACE ";" " " rule "${rule}")
    else()
        stop_build_inputs("The compiler left no depfile of ${object}, ${object}.d, which "
            "lists the headers it read")
    endif()
    string(REGEX MATCHALL "[^ \t\n]+" files "${rule}")
    list(TRANSFORM files REPLACE "\t" " ")
    set(${headers} "${files}" PARENT_SCOPE)
endfunction()

# Whether the file is one of the build's own, below the source or build folder.
function(is_own file result)
    set(${result} FALSE PARENT_SCOPE)
    foreach(folder IN ITEMS "${source_dir}" "${binary_dir}")
        file(REAL_PATH "${folder}" folder)
        string(FIND "${file}/" "${folder}/" at)
        if(at EQUAL 0)
            set(${result} TRUE PARENT_SCOPE)
        endif()
    endforeach()
endfunction()

# Stops unless the file is one of its Debian package's, as the package installed it; then
# adds it to the inputs, as the role given.
function(check_package_file file what role)
    debian_package_of("${file}" holder)
    debian_verify(${holder_package} "${file}, ${what},")
    string(APPEND inputs "${role}|${file}\n")
    set(inputs "${inputs}" PARENT_SCOPE)
endfunction()

set(checked 0)
foreach(object IN LISTS objects)
    headers_of("${object}" headers)
    cmake_path(GET object PARENT_PATH object_dir)
    foreach(header IN LISTS headers)
        cmake_path(ABSOLUTE_PATH header BASE_DIRECTORY "${object_dir}" NORMALIZE)
        file(REAL_PATH "${header}" real)
        is_own("${real}" own)
        if(NOT own)
            check_package_file("${header}" "a header ${object} was compiled from"
                "the headers the program includes")
            math(EXPR checked "${checked} + 1")
        endif()
    endforeach()
endforeach()
if(checked EQUAL 0)
    stop_build_inputs("No header of the C library or the compiler was found in the depfiles "
        "of ${objects}: the compiler's list of what it read cannot be right")
endif()

# Sets <file> to the program as PATH finds it, where it is given by name alone.
function(program_path program file)
    if(NOT IS_ABSOLUTE "${program}")
        unset(found)
        find_program(found "${program}" NO_CACHE NO_DEFAULT_PATH PATHS ENV PATH)
        if(NOT found)
            stop_build_inputs("${program}, which the compiler runs, is not on PATH")
        endif()
        set(program "${found}")
    endif()
    set(${file} "${program}" PARENT_SCOPE)
endfunction()

# Sets <file> to the preprocessor windres runs, as binutils' windres finds it: "gcc" with
# windres's own prefix ("x86_64-w64-mingw32-"), in windres's folder where windres is run by
# its path, then "gcc" there; otherwise the prefixed name as PATH finds it.
function(windres_preprocessor windres file)
    cmake_path(GET windres FILENAME name)
    string(FIND "${name}" "-" dash REVERSE)
    math(EXPR length "${dash} + 1")
    string(SUBSTRING "${name}" 0 ${length} prefix)
    set(prefixed "${prefix}gcc")
    if(windres MATCHES "/")
        cmake_path(GET windres PARENT_PATH folder)
        foreach(candidate IN ITEMS "${folder}/${prefixed}" "${folder}/gcc")
            if(EXISTS "${candidate}")
                set(${file} "${candidate}" PARENT_SCOPE)
                return()
            endif()
        endforeach()
    endif()
    program_path("${prefixed}" found)
    set(${file} "${found}" PARENT_SCOPE)
endfunction()

foreach(program IN LISTS programs)
    program_path("${program}" file)
    check_package_file("${file}" "a compiler of the build" "the resource compiler")
    windres_preprocessor("${program}" preprocessor)
    check_package_file("${preprocessor}" "the preprocessor ${program} runs"
        "the resource compiler's preprocessor")
    execute_process(COMMAND "${preprocessor}" -print-prog-name=cc1
        RESULT_VARIABLE status OUTPUT_VARIABLE file OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status EQUAL 0 OR file STREQUAL "")
        stop_build_inputs("${preprocessor}, which ${program} runs, names no cc1 that it runs")
    endif()
    program_path("${file}" file)
    check_package_file("${file}" "the cc1 of the preprocessor ${program} runs"
        "the resource compiler's preprocessor")
endforeach()
foreach(compiler IN ITEMS "${compiler}")
    check_package_file("${compiler}" "the compiler" "the compiler command")
    # The driver a wrapper runs names itself in what it says with -v.
    execute_process(COMMAND "${compiler}" -v RESULT_VARIABLE status
        OUTPUT_VARIABLE said ERROR_VARIABLE said)
    if(NOT status EQUAL 0 OR NOT said MATCHES "\nCOLLECT_GCC=([^\n]+)\n")
        stop_build_inputs("${compiler} -v (status ${status}) does not name the compiler "
            "driver it runs:\n${said}")
    endif()
    # As it names itself, and as PATH finds it by that name, which a wrapper runs by.
    set(driver "${CMAKE_MATCH_1}")
    cmake_path(GET driver FILENAME driver_name)
    foreach(name IN ITEMS "${driver}" "${driver_name}")
        program_path("${name}" file)
        check_package_file("${file}" "the compiler driver ${compiler} runs" "the compiler driver")
    endforeach()
    set(role_cc1plus "the compiler")
    set(role_as "the assembler")
    set(role_collect2 "the linker's driver")
    set(role_ld "the linker")
    foreach(program IN ITEMS cc1plus as collect2 ld)
        execute_process(COMMAND "${compiler}" -print-prog-name=${program}
            RESULT_VARIABLE status OUTPUT_VARIABLE file OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT status EQUAL 0 OR file STREQUAL "")
            stop_build_inputs("${compiler} names no ${program} that it runs")
        endif()
        program_path("${file}" file)
        check_package_file("${file}" "the ${program} ${compiler} runs" "${role_${program}}")
    endforeach()
endforeach()

file(WRITE "${inputs_file}.partial" "${inputs}")
file(RENAME "${inputs_file}.partial" "${inputs_file}")
