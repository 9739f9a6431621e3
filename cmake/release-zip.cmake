# The zip of the Windows build, ${release_file}: the program's staged tree in one folder,
# every entry rwxr-xr-x or rw-r--r--, dated the release time, in name order; made by
# cmake -E tar and strip-nondeterminism, and read back by unzip.
find_release_tool(strip_nondeterminism strip-nondeterminism)
find_release_tool(unzip unzip)

file(RENAME "${CPACK_TEMPORARY_DIRECTORY}/program" "${release_work}/${release_archive_folder}")
# Paths relative to the folder it runs in: in the C locale cmake -E tar cannot open a full
# path that holds a letter that is not ASCII.
run_release_step("Making ${name} with ${CMAKE_COMMAND} -E tar"
    COMMAND "${CMAKE_COMMAND}" -E tar cf "${name}" --format=zip -- "${release_archive_folder}"
    WORKING_DIRECTORY "${release_work}")
# Sorts the entries and fixes their modes, owners and times.
run_release_step("Normalizing ${name} with ${strip_nondeterminism}"
    COMMAND "${strip_nondeterminism}" --type zip --timestamp ${CREDIT_BANNER_RELEASE_TIME}
        "${release_file}")

# unzip reads brackets in the zip's path as a pattern: it is given the name alone.
run_release_step("Testing ${name} with ${unzip}" COMMAND "${unzip}" -t -q "${name}"
    WORKING_DIRECTORY "${release_work}")
run_release_step("Listing ${name} with ${unzip}" COMMAND "${unzip}" -Z -T "${name}"
    WORKING_DIRECTORY "${release_work}")
string(REGEX MATCHALL "[^\n]+" lines "${step_output}")
set(listed "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([-d][-rwx]+) +[0-9.]+ unx +[0-9]+ [a-zA-Z]+ [a-zA-Z0-9]+ ([0-9.]+) (.*)$")
        list(APPEND listed "${CMAKE_MATCH_3} ${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
    elseif(NOT line MATCHES "^(Archive: |Zip file size: |[0-9]+ files?, )")
        stop_release("unzip listed an entry of ${name} that it cannot have made: ${line}")
    endif()
endforeach()
list(SORT listed)
# strip-nondeterminism dates no entry before 1980-01-01 12:01:00 UTC, so that its DOS date
# is in 1980 in every time zone.
set(zip_time ${CREDIT_BANNER_RELEASE_TIME})
if(zip_time LESS 315576060)
    set(zip_time 315576060)
endif()
set(ENV{SOURCE_DATE_EPOCH} ${zip_time})
string(TIMESTAMP time "%Y%m%d.%H%M%S" UTC)
set(ENV{SOURCE_DATE_EPOCH} ${CREDIT_BANNER_RELEASE_TIME})
expected_entries(program "${release_archive_folder}/" "${time}" expected)
list(PREPEND expected "${release_archive_folder}/ drwxr-xr-x ${time}")
compare_entries("${name}" "${listed}" "${expected}")
set(unpacked "${release_work}/unpacked-zip")
run_release_step("Unpacking ${name} with ${unzip}"
    COMMAND "${unzip}" -q "${name}" -d unpacked-zip
    WORKING_DIRECTORY "${release_work}")
compare_tree("${name}" "${unpacked}/${release_archive_folder}" program)
file(REMOVE_RECURSE "${unpacked}")
