# The tarball of a Linux build, ${release_file}: the program's staged tree in one folder,
# every entry owned by 0, rwxr-xr-x or rw-r--r--, dated the release time, in name order;
# made by GNU tar and gzip, and read back by gzip and GNU tar, then by Python's gzip and
# tarfile.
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

file(RENAME "${CPACK_TEMPORARY_DIRECTORY}/program" "${release_work}/${release_archive_folder}")
run_release_step("Making ${name} with ${tar} and ${gzip}"
    COMMAND "${tar}" --create --format=gnu --sort=name --owner=0 --group=0 --numeric-owner
        --mtime=@${CREDIT_BANNER_RELEASE_TIME} --mode=u=rwX,go=rX --file=-
        "--directory=${release_work}" -- "${release_archive_folder}"
    COMMAND "${gzip}" --best --no-name
    OUTPUT_FILE "${release_file}")

run_release_step("Testing ${name} with ${gzip}" COMMAND "${gzip}" --test -- "${release_file}")
# The stream's head, as GNU gzip writes it at its best and without a name or time: gzip's
# mark, deflate, no flags, no time, the best compression's flag, and Unix.
file(READ "${release_file}" head LIMIT 10 HEX)
if(NOT head STREQUAL "1f8b0800000000000203")
    stop_release("${name} does not begin as GNU gzip --best --no-name writes a stream, but ${head}")
endif()
run_release_step("Listing ${name} with ${tar}"
    COMMAND "${tar}" --list --verbose --full-time --numeric-owner --gzip --force-local
        "--file=${release_file}")
tar_listing("${step_output}" listed)
check_name_order("${name}" "${listed}")
release_time_as_tar_lists_it(time)
expected_entries(program "${release_archive_folder}/" "0/0 ${time}" expected)
list(PREPEND expected "${release_archive_folder}/ drwxr-xr-x 0/0 ${time}")
compare_entries("${name}" "${listed}" "${expected}")
set(unpacked "${release_work}/unpacked-tarball")
file(MAKE_DIRECTORY "${unpacked}")
run_release_step("Unpacking ${name} with ${tar}"
    COMMAND "${tar}" --extract --gzip --force-local "--file=${release_file}"
        "--directory=${unpacked}")
compare_tree("${name}" "${unpacked}/${release_archive_folder}" program)
file(REMOVE_RECURSE "${unpacked}")

check_tarball_read_back()
