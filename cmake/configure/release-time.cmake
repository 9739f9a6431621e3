# The time a release is dated, and the commit it is made from: every entry of its archives
# and packages carries that time, and its SBOM both. The builder's own SOURCE_DATE_EPOCH
# wins; then the time of the source tree's last commit; then, for a tree without git
# history, the commit and time that git archive wrote into exported-commit.txt when it
# made the source release; for a tree that records none, the start of the version's date.
# A tree whose history git cannot read, or whose record is neither git archive's nor the
# placeholder, stops the configuration: its release would silently get another date, and
# so other bytes, than the published one.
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

# Sets <commit> and <time> to what git archive recorded in the source tree's
# exported-commit.txt, both empty where the file still holds its placeholder (a copy of
# the tree, not an archive of a commit); stops where it holds anything else.
function(exported_commit_of source_dir commit time)
    set(record_file "${source_dir}/cmake/configure/exported-commit.txt")
    if(NOT EXISTS "${record_file}")
        message(FATAL_ERROR "${source_dir} has neither a .git nor the record of the commit "
            "a source release is made from, ${record_file}: it is no credit-banner source tree")
    endif()
    file(READ "${record_file}" recorded)
    string(STRIP "${recorded}" recorded)
    if(recorded MATCHES [[^\$Format:]])
        set(${commit} "" PARENT_SCOPE)
        set(${time} "" PARENT_SCOPE)
        return()
    endif()
    # A commit's name is 40 hexadecimal digits long, or 64 in a repository of SHA-256.
    set(digits 0)
    if(recorded MATCHES "^([0-9a-f]+) ([^ ]*)$")
        set(recorded_commit "${CMAKE_MATCH_1}")
        set(recorded_time "${CMAKE_MATCH_2}")
        string(LENGTH "${recorded_commit}" digits)
    endif()
    if(digits EQUAL 40 OR digits EQUAL 64)
        set(${commit} "${recorded_commit}" PARENT_SCOPE)
        set(${time} "${recorded_time}" PARENT_SCOPE)
    else()
        message(FATAL_ERROR "${record_file} should hold the commit and its time, as git "
            "archive writes them into a source release, or its placeholder, not '${recorded}'")
    endif()
endfunction()

# Sets <files> to the files of the source tree that its record of its commit's tree lists as
# exported, which are there: an edit of any of them makes the tree another.
function(exported_files_of source_dir files)
    set(found "${source_dir}/cmake/configure/exported-tree.json")
    if(EXISTS "${found}")
        file(READ "${found}" json)
        string(JSON count ERROR_VARIABLE error LENGTH "${json}" entries)
        if(NOT error AND count GREATER 0)
            math(EXPR last "${count} - 1")
            foreach(index RANGE ${last})
                string(JSON path ERROR_VARIABLE error GET "${json}" entries ${index} path)
                if(NOT error AND EXISTS "${source_dir}/${path}")
                    list(APPEND found "${source_dir}/${path}")
                endif()
            endforeach()
        endif()
    endif()
    set(${files} "${found}" PARENT_SCOPE)
endfunction()

# Warns, where the source tree's files are not its commit's, that its release is labelled
# as modified, naming the files.
function(warn_of_changes source_dir commit changes)
    if(changes)
        list(JOIN changes "\n  " changes)
        message(WARNING "The tracked files of ${source_dir} differ from commit ${commit}: a "
            "release made now is labelled as modified, and cannot pass for the commit's. "
            "Commit the change to release the commit.\n  ${changes}")
    endif()
endfunction()

# Sets <time> and <commit> for the source tree, <depends> to the files of its checkout
# whose change makes them other, and <modified> to whether its tracked files differ from
# the commit (empty and FALSE without history).
function(release_time_of source_dir version_date time commit depends modified)
    set(${commit} "" PARENT_SCOPE)
    set(${depends} "" PARENT_SCOPE)
    set(${modified} FALSE PARENT_SCOPE)
    if(NOT EXISTS "${source_dir}/.git")
        exported_commit_of("${source_dir}" exported_commit exported_time)
        set(${commit} "${exported_commit}" PARENT_SCOPE)
        set(${depends} "${source_dir}/cmake/configure/exported-commit.txt" PARENT_SCOPE)
        if(exported_commit)
            # The source release's record of its commit's tree, against its files.
            tree_changes_of("${source_dir}" export "${source_dir}" ${exported_commit} ${exported_time})
            if(NOT tree_changes_error STREQUAL "")
                message(FATAL_ERROR "${source_dir} is the source release of commit "
                    "${exported_commit}, but its files cannot be compared with the commit's: "
                    "${tree_changes_error}")
            endif()
            exported_files_of("${source_dir}" exported_files)
            set(${depends} "${source_dir}/cmake/configure/exported-commit.txt" ${exported_files}
                PARENT_SCOPE)
            warn_of_changes("${source_dir}" ${exported_commit} "${tree_changes}")
            if(tree_changes)
                set(${modified} TRUE PARENT_SCOPE)
            endif()
        endif()
        if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND exported_commit)
            check_release_time("${exported_time}" "The time of the commit the source release records")
            message(STATUS "${source_dir} is the source release of commit ${exported_commit}: "
                "the release is dated ${exported_time}, the commit's time")
            set(${time} ${exported_time} PARENT_SCOPE)
        elseif(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
            unix_time_of_date(${version_date} version_time)
            message(STATUS "${source_dir} has no git history, nor the commit of a source "
                "release: the release is dated ${version_time}, the start of the version's "
                "date, ${version_date}")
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
        warn_of_changes("${source_dir}" ${checkout_commit} "${checkout_changes}")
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
