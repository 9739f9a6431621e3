# Read by cpack before it packages: gives every entry of a release archive one time, in
# SOURCE_DATE_EPOCH, which CPack and the normalizing step both take. The builder's own
# SOURCE_DATE_EPOCH wins; then the time of the last commit; then the version's date.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
        message(FATAL_ERROR
            "SOURCE_DATE_EPOCH must be a whole number of seconds, not '$ENV{SOURCE_DATE_EPOCH}'")
    endif()
    return()
endif()

set(release_time ${CPACK_CREDIT_BANNER_VERSION_TIME})
# Only the project's own history counts, never that of a folder it was unpacked in.
if(EXISTS "${CPACK_CREDIT_BANNER_SOURCE_DIR}/.git")
    find_program(GIT_EXECUTABLE git)
    if(GIT_EXECUTABLE)
        execute_process(
            COMMAND "${GIT_EXECUTABLE}" -C "${CPACK_CREDIT_BANNER_SOURCE_DIR}" log -1 --format=%ct
            OUTPUT_VARIABLE commit_time
            OUTPUT_STRIP_TRAILING_WHITESPACE
            ERROR_QUIET)
        if(commit_time MATCHES "^[0-9]+$")
            set(release_time ${commit_time})
        endif()
    endif()
endif()
set(ENV{SOURCE_DATE_EPOCH} ${release_time})
