# The zip of the Windows build: the program's staged tree in one folder, every entry
# rwxr-xr-x or rw-r--r--, dated the release time, in name order, with nothing of its
# builder's (no owner, no extra times); made by Info-ZIP's zip, unpacked by unzip and read
# back by Python's zipfile, each time compared with the build's files.

# Makes the zip <file> of a copy of the staged <tree> of the component, in the file's
# folder as <folder>, the one folder the zip holds, and sets <result> to the file it made.
# The staged tree stays as it is: the installer is made from it too.
function(make_zip tree component folder file result)
    cmake_path(GET file FILENAME name)
    cmake_path(GET file PARENT_PATH work)
    find_release_tool(zip zip)
    find_release_tool(unzip unzip)
    run_release_step("Asking ${zip} its version" COMMAND "${zip}" -v)
    if(NOT step_output MATCHES "This is Zip 3\\.")
        stop_release("${zip} is not Info-ZIP's zip 3, which makes ${name}: put it first on PATH")
    endif()

    set(copy "${work}/${folder}")
    file(COPY "${tree}/" DESTINATION "${copy}")
    set_modes_and_times("${copy}" ${component})
    # Each entry by name, in name order, given on its standard input.
    component_entries(${component} "${folder}/" paths modes)
    list(PREPEND paths "${folder}/")
    list(JOIN paths "\n" names)
    file(WRITE "${work}/zip-entries" "${names}\n")
    # A zip keeps local times: the release time is written as UTC. Without extra fields
    # (-X), unzip gives no owner and no other time; but it takes brackets in the zip's path
    # for a pattern, so both are given the name alone.
    set(ENV{TZ} UTC)
    run_release_step("Making ${name} with ${zip}"
        COMMAND "${zip}" -X -9 -q -@ "${name}"
        INPUT_FILE "${work}/zip-entries"
        WORKING_DIRECTORY "${work}")
    file(REMOVE "${work}/zip-entries")

    # Its listing, extra fields and dates are checked by scripts/verify-release, once every
    # release file is made (make-release.cmake); here, what it holds is compared with the
    # build's files.
    set(unpacked "${work}/unpacked-zip")
    run_release_step("Unpacking ${name} with ${unzip}"
        COMMAND "${unzip}" -q "${name}" -d unpacked-zip
        WORKING_DIRECTORY "${work}")
    compare_tree("${name}" "${unpacked}/${folder}" ${component})
    file(REMOVE_RECURSE "${unpacked}")

    check_zip_read_back("${file}" ${component} "${folder}")
    set(${result} "${file}" PARENT_SCOPE)
endfunction()
