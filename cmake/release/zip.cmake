# The zip of the Windows build, ${release_file}: the program's staged tree in one folder,
# every entry rwxr-xr-x or rw-r--r--, dated the release time, in name order, with nothing
# of its builder's (no owner, no extra times); made by Info-ZIP's zip, and read back by
# unzip, then by Python's zipfile.
find_release_tool(zip zip)
find_release_tool(unzip unzip)
run_release_step("Asking ${zip} its version" COMMAND "${zip}" -v)
if(NOT step_output MATCHES "This is Zip 3\\.")
    stop_release("${zip} is not Info-ZIP's zip 3, which makes ${name}: put it first on PATH")
endif()

set(tree "${release_work}/${release_archive_folder}")
# A copy: the installer is made from the staged tree too.
file(COPY "${CPACK_TEMPORARY_DIRECTORY}/program/" DESTINATION "${tree}")
set_modes_and_times("${tree}" program)
# Each entry by name, in name order, given on its standard input.
expected_entries(program "${release_archive_folder}/" "" entries)
list(PREPEND entries "${release_archive_folder}/")
list(TRANSFORM entries REPLACE " .*" "")
list(JOIN entries "\n" names)
file(WRITE "${release_work}/zip-entries" "${names}\n")
# A zip keeps local times: the release time is written as UTC. Without extra fields (-X),
# unzip gives no owner and no other time; but it takes brackets in the zip's path for a
# pattern, so both are given the name alone.
set(ENV{TZ} UTC)
run_release_step("Making ${name} with ${zip}"
    COMMAND "${zip}" -X -9 -q -@ "${name}"
    INPUT_FILE "${release_work}/zip-entries"
    WORKING_DIRECTORY "${release_work}")
file(REMOVE "${release_work}/zip-entries")

run_release_step("Testing ${name} with ${unzip}" COMMAND "${unzip}" -t -q "${name}"
    WORKING_DIRECTORY "${release_work}")
run_release_step("Reading the extra fields of ${name} with ${unzip}"
    COMMAND "${unzip}" -Z -v "${name}"
    WORKING_DIRECTORY "${release_work}")
string(REGEX MATCHALL "length of extra field: +[0-9]+" extra "${step_output}")
list(FILTER extra EXCLUDE REGEX " 0$")
if(extra)
    stop_release("${name} keeps extra fields, of its builder's owner or times: ${extra}")
endif()
run_release_step("Listing ${name} with ${unzip}" COMMAND "${unzip}" -Z -T "${name}"
    WORKING_DIRECTORY "${release_work}")
string(REGEX MATCHALL "[^\n]+" lines "${step_output}")
set(listed "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([-d][-rwx]+) +[0-9.]+ unx +[0-9]+ [a-zA-Z-]+ [a-zA-Z0-9]+ ([0-9.]+) (.*)$")
        list(APPEND listed "${CMAKE_MATCH_3} ${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
    elseif(NOT line MATCHES "^(Archive: |Zip file size: |[0-9]+ files?, )")
        stop_release("unzip listed an entry of ${name} that it cannot have made: ${line}")
    endif()
endforeach()
check_name_order("${name}" "${listed}")
zip_release_time(zip_time)
format_time(${zip_time} "%Y%m%d.%H%M%S" time)
expected_entries(program "${release_archive_folder}/" "${time}" expected)
list(PREPEND expected "${release_archive_folder}/ drwxr-xr-x ${time}")
compare_entries("${name}" "${listed}" "${expected}")
set(unpacked "${release_work}/unpacked-zip")
run_release_step("Unpacking ${name} with ${unzip}"
    COMMAND "${unzip}" -q "${name}" -d unpacked-zip
    WORKING_DIRECTORY "${release_work}")
compare_tree("${name}" "${unpacked}/${release_archive_folder}" program)
file(REMOVE_RECURSE "${unpacked}")

check_zip_read_back()
