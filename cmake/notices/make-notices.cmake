# The notices step, run by `cmake -P` each time the executable is linked: reads the
# build's record (the file `record` names) and writes into notices_output_dir
#   THIRD-PARTY-NOTICES.txt  the licence notices of the code of others linked in,
#   credit-banner.cdx.json   a CycloneDX SBOM of the program, that code and its build tools,
#   copyright                a Debian copyright file, in the machine-readable format, of the
#                            program and that code,
#   licence                  the SPDX expression of the licences of all that the executable
#                            holds, on one line: the .rpm's License and the image's say it.
# contents.cmake makes them, in a cmake of its own, under temporary names; they are put in
# place only when it succeeded and all four are there, so that whatever fails leaves none
# of them, and no earlier run's either.
cmake_minimum_required(VERSION 3.25)

foreach(input IN ITEMS record notices_output_dir)
    if(NOT DEFINED ${input})
        message(FATAL_ERROR "${input} is not set: run this script as the build's notices step does")
    endif()
endforeach()
set(files THIRD-PARTY-NOTICES.txt credit-banner.cdx.json copyright licence)
foreach(file IN LISTS files)
    file(REMOVE "${notices_output_dir}/${file}")
endforeach()
# objdump, dpkg-query and the compiler are read as they write in English.
set(ENV{LC_ALL} C)
string(RANDOM LENGTH 12 scratch_name)
set(scratch "${notices_output_dir}/.partial-${scratch_name}")
file(MAKE_DIRECTORY "${scratch}")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -D "record=${record}"
        -D "notices_scratch_dir=${scratch}" -P "${CMAKE_CURRENT_LIST_DIR}/contents.cmake"
    RESULT_VARIABLE status)
foreach(file IN LISTS files)
    if(NOT status EQUAL 0)
        break()
    endif()
    if(NOT EXISTS "${scratch}/${file}")
        set(status "success, but without ${file}")
    endif()
endforeach()
if(NOT status EQUAL 0)
    file(REMOVE_RECURSE "${scratch}")
    message(FATAL_ERROR "The notices step failed (${status}), as it says above: the "
        "licence notices, SBOM and copyright file of credit-banner cannot be made, and "
        "neither can its build.")
endif()
foreach(file IN LISTS files)
    file(RENAME "${scratch}/${file}" "${notices_output_dir}/${file}")
endforeach()
file(REMOVE_RECURSE "${scratch}")
