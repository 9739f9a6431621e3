# The time a release is dated, and the commit it is made from: every entry of its archives
# and packages carries that time, and its SBOM both. The builder's own SOURCE_DATE_EPOCH
# wins; then the time of the source tree's last commit; then, for a tree without git
# history, the start of the version's date. A tree whose history git cannot read stops
# the configuration: its release would silently get another date, and so other bytes,
# than the published one.
#
# Included by the project, it gives release_time_of(). Run as a script,
#   cmake -D source_dir=DIR -D version_date=YYYY-MM-DD -P release-time.cmake
# it prints the time and the commit on one line, then "modified" where the tracked files
# differ from the commit, or fails saying why.
include(${CMAKE_CURRENT_LIST_DIR}/../common/time.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../common/git-checkout.cmake)

# A zip entry keeps its time as 32-bit Unix time and as a DOS date, which starts in 1980.
set(earliest_release_time 315532800) # 1980-01-01 00:00:00 UTC
set(latest_release_time 2147483647) # 2038-01-19 03:14:07 UTC

function(check_release_time time origin)
    string(LENGTH "${time}" digits)
    if(NOT time MATCHES "^[1-9][0-9]*$" OR digits GREATER 10
            OR time LESS earliest_release_time OR time GREATER latest_release_time)
        message(FATAL_ERROR "${origin} must be a whole number of seconds from "
            "${earliest_release_time} (1980-01-01) to ${latest_release_time} (2038-01-19 "
            "03:14:07 UTC), which every release format can hold, not '${time}'")
    endif()
endfunction()

function(stop_unread_history source_dir reason)
    message(FATAL_ERROR "${source_dir} has a .git, but its history cannot be read, so the "
        "release cannot be dated from its last commit: ${reason}\n"
        "Make git trust and read the folder (for a checkout owned by another user: "
        "git config --global --add safe.directory <folder>), or set SOURCE_DATE_EPOCH to "
        "the time of the commit (git -c safe.directory='*' log -1 --format=%ct prints it).")
endfunction()

# Sets <time> and <commit> for the source tree, <depends> to the files of its checkout
# whose change makes them other, and <modified> to whether its tracked files differ from
# the commit (empty and FALSE without history).
function(release_time_of source_dir version_date time commit depends modified)
    set(${commit} "" PARENT_SCOPE)
    set(${depends} "" PARENT_SCOPE)
    set(${modified} FALSE PARENT_SCOPE)
    if(NOT EXISTS "${source_dir}/.git")
        if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
            unix_time_of_date(${version_date} version_time)
            message(STATUS "${source_dir} has no git history: the release is dated "
                "${version_time}, the start of the version's date, ${version_date}")
            set(${time} ${version_time} PARENT_SCOPE)
        endif()
    else()
        git_checkout_state("${source_dir}" checkout)
        if(NOT checkout_error STREQUAL "")
            stop_unread_history("${source_dir}" "${checkout_error}")
        endif()
        set(commit_time ${checkout_time})
        set(${commit} ${checkout_commit} PARENT_SCOPE)
        set(${modified} ${checkout_modified} PARENT_SCOPE)
        set(${depends} "${checkout_depends}" PARENT_SCOPE)
        if(checkout_modified)
            message(WARNING "The tracked files of ${source_dir} differ from commit "
                "${checkout_commit}: a release made now is labelled as modified, and "
                "cannot pass for the commit's. Commit the change to release the commit.")
        endif()
        if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
            check_release_time("${commit_time}" "The last commit's time")
            set(${time} ${commit_time} PARENT_SCOPE)
        endif()
    endif()
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        check_release_time("$ENV{SOURCE_DATE_EPOCH}" SOURCE_DATE_EPOCH)
        set(${time} $ENV{SOURCE_DATE_EPOCH} PARENT_SCOPE)
    endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    release_time_of("${source_dir}" "${version_date}" time commit depends modified)
    set(line "${time} ${commit}")
    if(modified)
        string(APPEND line " modified")
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${line}")
endif()
