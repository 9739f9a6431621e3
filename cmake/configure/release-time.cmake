# The time a release is dated, and the commit it is made from: every entry of its archives
# and packages carries that time, and its SBOM both. The builder's own SOURCE_DATE_EPOCH
# wins; then the time of the source tree's last commit; then, for a tree without git
# history, the commit and time that git archive wrote into exported-commit.txt when it
# made the source release; for a tree that records none, the start of the version's date.
# A tree whose history git cannot read, or whose record is neither git archive's nor the
# placeholder, stops the configuration: its release would silently get another date, and
# so other bytes, than the published one.
#
# Included by the project, it sets CREDIT_BANNER_RELEASE_TIME and
# CREDIT_BANNER_SOURCE_COMMIT (empty where no commit is known). Run as a script,
#   cmake -D source_dir=DIR -D version_date=YYYY-MM-DD -P release-time.cmake
# it prints the two on one line, the time first, or fails saying why.
include(${CMAKE_CURRENT_LIST_DIR}/../common/time.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../common/build-table.cmake)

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

# Runs git on the source tree alone: none of the builder's GIT_* variables may point it
# at another repository, index or object store.
function(git_in_source_tree source_dir result output)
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
            "${GIT_EXECUTABLE}" -C "${source_dir}" ${ARGN}
        RESULT_VARIABLE status
        OUTPUT_VARIABLE out
        ERROR_VARIABLE out
        OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_STRIP_TRAILING_WHITESPACE)
    set(${result} "${status}" PARENT_SCOPE)
    set(${output} "${out}" PARENT_SCOPE)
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

# Sets <time> and <commit> for the source tree, and <depends> to the files whose change
# makes them other.
function(release_time_of source_dir version_date time commit depends)
    set(${commit} "" PARENT_SCOPE)
    set(${depends} "" PARENT_SCOPE)
    if(NOT EXISTS "${source_dir}/.git")
        exported_commit_of("${source_dir}" exported_commit exported_time)
        set(${commit} "${exported_commit}" PARENT_SCOPE)
        set(${depends} "${source_dir}/cmake/configure/exported-commit.txt" PARENT_SCOPE)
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
        find_program(GIT_EXECUTABLE git NO_CACHE NO_DEFAULT_PATH PATHS ENV PATH)
        if(NOT GIT_EXECUTABLE)
            build_table_tool_package(git package)
            stop_unread_history("${source_dir}" "git is not installed (Debian package: ${package})")
        endif()
        # Only the tree's own history counts, never that of a folder above it.
        git_in_source_tree("${source_dir}" status top_level rev-parse --show-toplevel)
        if(NOT status EQUAL 0)
            stop_unread_history("${source_dir}" "${top_level}")
        endif()
        file(REAL_PATH "${source_dir}" real_source_dir)
        if(NOT top_level STREQUAL real_source_dir)
            stop_unread_history("${source_dir}" "git finds the repository of ${top_level} instead")
        endif()
        git_in_source_tree("${source_dir}" status commit_and_time log -1 --format=%H%n%ct)
        if(NOT status EQUAL 0 OR NOT commit_and_time MATCHES "^([0-9a-f]+)\n(.*)$")
            stop_unread_history("${source_dir}" "${commit_and_time}")
        endif()
        set(commit_hash ${CMAKE_MATCH_1})
        set(commit_time "${CMAKE_MATCH_2}")
        set(${commit} ${commit_hash} PARENT_SCOPE)
        git_in_source_tree("${source_dir}" status changed status --porcelain --untracked-files=no)
        if(status EQUAL 0 AND NOT changed STREQUAL "")
            message(WARNING "The tracked files of ${source_dir} differ from commit ${commit_hash}, "
                "which a release made now names as the commit it is made from: commit them "
                "first, or such a release cannot be made again from its commit.")
        endif()
        # A new commit, or another branch checked out, changes these.
        set(history_files HEAD packed-refs)
        git_in_source_tree("${source_dir}" status branch symbolic-ref -q HEAD)
        if(status EQUAL 0)
            list(APPEND history_files ${branch})
        endif()
        git_in_source_tree("${source_dir}" status paths rev-parse --path-format=absolute
            --git-path ${history_files})
        string(REPLACE "\n" ";" paths "${paths}")
        set(existing "")
        foreach(path IN LISTS paths)
            if(EXISTS "${path}")
                list(APPEND existing "${path}")
            endif()
        endforeach()
        set(${depends} "${existing}" PARENT_SCOPE)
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
    release_time_of("${source_dir}" "${version_date}" time commit depends)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${time} ${commit}")
endif()
