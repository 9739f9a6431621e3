# Run by cpack on the archive it has made, before the checksum: makes it anew from the
# staged files, leaving nothing in it that depends on who built it, where, when or how:
# the entries in name order, every one dated SOURCE_DATE_EPOCH, with fixed modes and
# owners. CPack's own archive is not kept: it lists the staged files through a glob,
# which finds none below a folder whose path holds brackets.
include(${CMAKE_CURRENT_LIST_DIR}/packaging-step-helpers.cmake)

set(archive "${CPACK_PACKAGE_FILES}")
set(remade "${archive}.remade")
file(REMOVE "${remade}")

# Runs one step of the remaking; stops, naming the step, when any of its commands fails.
function(run_step step)
    execute_process(${ARGN}
        RESULTS_VARIABLE statuses
        ERROR_VARIABLE errors)
    foreach(status IN LISTS statuses)
        if(NOT status STREQUAL "0")
            file(REMOVE "${remade}")
            stop_packaging("${step} failed (${status}) while making "
                "${CPACK_CREDIT_BANNER_ARCHIVE}:\n${errors}")
        endif()
    endforeach()
endfunction()

if(CPACK_GENERATOR STREQUAL "TGZ")
    find_packaging_tool(tar tar tar)
    find_packaging_tool(gzip gzip gzip)
    # --sort and --mtime=@ are GNU tar's, and another gzip (busybox's, pigz) compresses
    # to other bytes.
    execute_process(COMMAND "${tar}" --version OUTPUT_VARIABLE tar_version ERROR_QUIET)
    if(NOT tar_version MATCHES "^tar \\(GNU tar\\)")
        stop_packaging("${tar} is not GNU tar, which is needed to make "
            "${CPACK_CREDIT_BANNER_ARCHIVE}: put GNU tar (Debian package: tar) first on PATH")
    endif()
    execute_process(COMMAND "${gzip}" --version OUTPUT_VARIABLE gzip_version ERROR_QUIET)
    if(NOT gzip_version MATCHES "^gzip [0-9]")
        stop_packaging("${gzip} is not GNU gzip, which is needed to make "
            "${CPACK_CREDIT_BANNER_ARCHIVE}: put GNU gzip (Debian package: gzip) first on PATH")
    endif()
    run_step("Archiving with ${tar} | ${gzip}"
        COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C
            "${tar}" --create --format=gnu --sort=name --owner=0 --group=0 --numeric-owner
            --mtime=@$ENV{SOURCE_DATE_EPOCH} --mode=u=rwX,go=rX
            "--directory=${CPACK_TOPLEVEL_DIRECTORY}" -- "${CPACK_PACKAGE_FILE_NAME}"
        COMMAND "${gzip}" -9 --no-name
        OUTPUT_FILE "${remade}")
elseif(CPACK_GENERATOR STREQUAL "ZIP")
    find_packaging_tool(strip_nondeterminism strip-nondeterminism strip-nondeterminism)
    # Relative to the folder it runs in: in the C locale cmake -E tar cannot write to a
    # full path that holds a letter that is not ASCII.
    file(RELATIVE_PATH remade_from_top "${CPACK_TOPLEVEL_DIRECTORY}" "${remade}")
    run_step("Archiving with ${CMAKE_COMMAND} -E tar"
        COMMAND "${CMAKE_COMMAND}" -E tar cf "${remade_from_top}" --format=zip -- "${CPACK_PACKAGE_FILE_NAME}"
        WORKING_DIRECTORY "${CPACK_TOPLEVEL_DIRECTORY}")
    # Sorts the entries and fixes their modes, owners and times, in UTC whatever the
    # time zone.
    run_step("Normalizing with ${strip_nondeterminism}"
        COMMAND "${strip_nondeterminism}" --type zip --timestamp $ENV{SOURCE_DATE_EPOCH}
            "${remade}")
else()
    stop_packaging("No way to normalize a ${CPACK_GENERATOR} archive")
endif()
file(RENAME "${remade}" "${archive}")
