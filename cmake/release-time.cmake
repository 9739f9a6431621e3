# Gives every entry of a release archive one time, in SOURCE_DATE_EPOCH, which CPack, the
# normalizing step and the SBOM all take. The builder's own SOURCE_DATE_EPOCH wins; then
# the time of the source tree's last commit; then, for a tree without git history, the
# version's date. A tree whose history git cannot read stops the packaging: its archive
# would silently get another date, and so other bytes, than the published one.

# A zip entry keeps its time as 32-bit Unix time and as a DOS date, which starts in 1980.
set(earliest_release_time 315532800) # 1980-01-01 00:00:00 UTC
set(latest_release_time 2147483647) # 2038-01-19 03:14:07 UTC

function(check_release_time time origin)
    string(LENGTH "${time}" digits)
    if(NOT time MATCHES "^[1-9][0-9]*$" OR digits GREATER 10
            OR time LESS earliest_release_time OR time GREATER latest_release_time)
        message(FATAL_ERROR "${origin} must be a whole number of seconds from "
            "${earliest_release_time} (1980-01-01) to ${latest_release_time} (2038-01-19 "
            "03:14:07 UTC), which both archive formats can hold, not '${time}'")
    endif()
endfunction()

# Runs git on the source tree alone: none of the builder's GIT_* variables may point it
# at another repository, index or object store.
function(git_in_source_tree result output)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E environment
        OUTPUT_VARIABLE environment)
    string(REGEX MATCHALL "(^|\n)GIT_[A-Za-z0-9_]*=" git_variables "${environment}")
    set(unset_options "")
    foreach(variable IN LISTS git_variables)
        string(REGEX REPLACE "^\n|=$" "" variable "${variable}")
        list(APPEND unset_options "--unset=${variable}")
    endforeach()
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env ${unset_options}
            "${GIT_EXECUTABLE}" -C "${CPACK_CREDIT_BANNER_SOURCE_DIR}" ${ARGN}
        RESULT_VARIABLE status
        OUTPUT_VARIABLE out
        ERROR_VARIABLE out
        OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_STRIP_TRAILING_WHITESPACE)
    set(${result} "${status}" PARENT_SCOPE)
    set(${output} "${out}" PARENT_SCOPE)
endfunction()

function(stop_unread_history reason)
    message(FATAL_ERROR "${CPACK_CREDIT_BANNER_SOURCE_DIR} has a .git, but its history "
        "cannot be read, so the archive cannot be dated from its last commit: ${reason}\n"
        "Make git trust and read the folder (for a checkout owned by another user: "
        "git config --global --add safe.directory <folder>), or set SOURCE_DATE_EPOCH to "
        "the time of the commit (git -c safe.directory='*' log -1 --format=%ct prints it).")
endfunction()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
    check_release_time("$ENV{SOURCE_DATE_EPOCH}" SOURCE_DATE_EPOCH)
    return()
endif()

if(NOT EXISTS "${CPACK_CREDIT_BANNER_SOURCE_DIR}/.git")
    message(STATUS "${CPACK_CREDIT_BANNER_SOURCE_DIR} has no git history: the archive is "
        "dated ${CPACK_CREDIT_BANNER_VERSION_TIME}, the version's date")
    set(ENV{SOURCE_DATE_EPOCH} ${CPACK_CREDIT_BANNER_VERSION_TIME})
    return()
endif()

find_program(GIT_EXECUTABLE git NO_DEFAULT_PATH PATHS ENV PATH)
if(NOT GIT_EXECUTABLE)
    stop_unread_history("git is not installed (Debian package: git)")
endif()
# Only the tree's own history counts, never that of a folder above it.
git_in_source_tree(status top_level rev-parse --show-toplevel)
if(NOT status EQUAL 0)
    stop_unread_history("${top_level}")
endif()
file(REAL_PATH "${CPACK_CREDIT_BANNER_SOURCE_DIR}" source_dir)
if(NOT top_level STREQUAL source_dir)
    stop_unread_history("git finds the repository of ${top_level} instead")
endif()
git_in_source_tree(status commit_time log -1 --format=%ct)
if(NOT status EQUAL 0)
    stop_unread_history("${commit_time}")
endif()
check_release_time("${commit_time}" "The last commit's time")
message(STATUS "The archive's entries are dated ${commit_time}, the time of the last commit")
set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
