# The tarball of a Linux build: the program's staged tree in one folder, every entry owned
# by 0, rwxr-xr-x or rw-r--r--, dated the release time, in name order; made by GNU tar and
# gzip, unpacked by GNU tar and read back by Python's gzip and tarfile, each time compared
# with the build's files.

# Makes the tarball <file> of the staged <tree> of the component, which it moves into the
# file's folder as <folder>, the one folder the tarball holds, and sets <result> to the
# file it made.
function(make_tarball tree component folder file result)
    cmake_path(GET file FILENAME name)
    cmake_path(GET file PARENT_PATH work)
    find_release_tool(tar tar)
    find_release_tool(gzip gzip)
    # --sort and --mtime=@ are GNU tar's, and another gzip (busybox's, pigz) compresses to
    # other bytes.
    run_release_step("Asking ${tar} its version" COMMAND "${tar}" --version)
    if(NOT step_output MATCHES "^tar \\(GNU tar\\)")
        stop_release("${tar} is not GNU tar, which makes ${name}: put GNU tar first on PATH")
    endif()
    run_release_step("Asking ${gzip} its version" COMMAND "${gzip}" --version)
    if(NOT step_output MATCHES "^gzip [0-9]")
        stop_release("${gzip} is not GNU gzip, which makes ${name}: put GNU gzip first on PATH")
    endif()

    file(RENAME "${tree}" "${work}/${folder}")
    run_release_step("Making ${name} with ${tar} and ${gzip}"
        COMMAND "${tar}" --create --format=gnu --sort=name --owner=0 --group=0 --numeric-owner
            --mtime=@${CREDIT_BANNER_RELEASE_TIME} --mode=u=rwX,go=rX --file=-
            "--directory=${work}" -- "${folder}"
        COMMAND "${gzip}" --best --no-name
        OUTPUT_FILE "${file}")

    # Its stream, listing and dates are checked by scripts/verify-release, once every
    # release file is made (make-release.cmake); here, what it holds is compared with the
    # build's files.
    set(unpacked "${work}/unpacked-tarball")
    file(MAKE_DIRECTORY "${unpacked}")
    run_release_step("Unpacking ${name} with ${tar}"
        COMMAND "${tar}" --extract --gzip --force-local "--file=${file}"
            "--directory=${unpacked}")
    compare_tree("${name}" "${unpacked}/${folder}" ${component})
    file(REMOVE_RECURSE "${unpacked}")

    check_tarball_read_back("${file}" ${component} "${folder}")
    set(${result} "${file}" PARENT_SCOPE)
endfunction()
