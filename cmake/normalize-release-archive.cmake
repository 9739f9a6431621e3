# Run by cpack on each archive it has made, before the checksum: leaves nothing in it
# that depends on who built it, where, when or how. CPack already dates the entries from
# SOURCE_DATE_EPOCH; this fixes what it leaves to the machine: the order of the entries,
# which follows the directory listing, their modes, which follow the umask, and owners.
foreach(archive IN LISTS CPACK_PACKAGE_FILES)
    if(archive MATCHES "\\.tar\\.gz$")
        # GNU tar, anew from the staged files, then gzip without a name or time.
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C
                tar --create --format=gnu --sort=name --owner=0 --group=0 --numeric-owner
                --mtime=@$ENV{SOURCE_DATE_EPOCH} --mode=u=rwX,go=rX
                --directory=${CPACK_TOPLEVEL_DIRECTORY} ${CPACK_PACKAGE_FILE_NAME}
            COMMAND gzip -9 --no-name
            OUTPUT_FILE ${archive}
            COMMAND_ERROR_IS_FATAL ANY)
    elseif(archive MATCHES "\\.zip$")
        # strip-nondeterminism sorts the entries and fixes their modes, owners and times,
        # in UTC whatever the time zone.
        find_program(STRIP_NONDETERMINISM strip-nondeterminism REQUIRED)
        execute_process(
            COMMAND ${STRIP_NONDETERMINISM} --type zip --timestamp $ENV{SOURCE_DATE_EPOCH} ${archive}
            COMMAND_ERROR_IS_FATAL ANY)
    else()
        message(FATAL_ERROR "No way to normalize ${archive}")
    endif()
endforeach()
