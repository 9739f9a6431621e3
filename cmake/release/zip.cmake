# The zip of the Windows build, ${release_file}: the program's staged tree in one folder,
# every entry rwxr-xr-x or rw-r--r--, dated the release time, in name order, with nothing
# of its builder's (no owner, no extra times); made by Info-ZIP's zip, unpacked by unzip
# and read back by Python's zipfile, each time compared with the build's files.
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

# Its listing, extra fields and dates are checked by scripts/verify-release, once every
# release file is made (make-release.cmake); here, what it holds is compared with the
# build's files.
set(unpacked "${release_work}/unpacked-zip")
run_release_step("Unpacking ${name} with ${unzip}"
    COMMAND "${unzip}" -q "${name}" -d unpacked-zip
    WORKING_DIRECTORY "${release_work}")
compare_tree("${name}" "${unpacked}/${release_archive_folder}" program)
file(REMOVE_RECURSE "${unpacked}")

check_zip_read_back()
