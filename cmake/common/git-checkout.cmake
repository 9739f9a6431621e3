# What git says of a source tree that is a checkout of its own: the commit checked out and
# its time, whether the tracked files differ from that commit, and the files whose change
# makes any of these other. Read when a build is configured (configure/release-time.cmake)
# and again by cpack before it releases the tree (release/source-check.cmake).
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/build-table.cmake)

# Runs git on the source tree alone: none of the builder's GIT_* variables may point it
# at another repository, index or object store. The environment is listed by
# git_checkout_cmake, the cmake that configured the build, where it is set (cpack takes
# a CMAKE_COMMAND from its command line).
function(git_in_source_tree source_dir result output)
    set(cmake "${CMAKE_COMMAND}")
    if(DEFINED git_checkout_cmake)
        set(cmake "${git_checkout_cmake}")
    endif()
    execute_process(COMMAND "${cmake}" -E environment
        RESULT_VARIABLE status OUTPUT_VARIABLE environment)
    if(NOT status EQUAL 0)
        set(${result} "${status}" PARENT_SCOPE)
        set(${output} "${cmake} cannot list the environment" PARENT_SCOPE)
        return()
    endif()
    string(REGEX MATCHALL "(^|\n)GIT_[A-Za-z0-9_]*=" git_variables "${environment}")
    set(unset_options "")
    foreach(variable IN LISTS git_variables)
        string(REGEX REPLACE "^\n|=$" "" variable "${variable}")
        list(APPEND unset_options "--unset=${variable}")
    endforeach()
    # A replaced commit (git replace) is not the commit: its tree is another's.
    execute_process(
        COMMAND "${cmake}" -E env ${unset_options} GIT_NO_REPLACE_OBJECTS=1
            "${git_checkout_git}" -C "${source_dir}" -c core.quotePath=off
            -c log.showSignature=false ${ARGN}
        RESULT_VARIABLE status
        OUTPUT_VARIABLE out
        ERROR_VARIABLE out
        OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_STRIP_TRAILING_WHITESPACE)
    set(${result} "${status}" PARENT_SCOPE)
    set(${output} "${out}" PARENT_SCOPE)
endfunction()

# Sets tree_changes, in the caller's scope, to what source-tree.py prints when run with the
# given arguments: a line for each file of the tree that is not the commit's; or
# tree_changes_error to why it cannot say.
function(tree_changes_of source_dir)
    set(tree_changes "" PARENT_SCOPE)
    set(tree_changes_error "" PARENT_SCOPE)
    # Debian's Python, isolated: no module of the user's stands in for hashlib.
    set(python /usr/bin/python3)
    if(NOT EXISTS "${python}")
        build_table_tool_package("${python}" package)
        set(tree_changes_error "${python} is not installed, which compares the files of "
            "${source_dir} with its commit (Debian package: ${package})" PARENT_SCOPE)
        return()
    endif()
    execute_process(
        COMMAND "${python}" -I "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/source-tree.py" ${ARGN}
        RESULT_VARIABLE status OUTPUT_VARIABLE changes ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        set(tree_changes_error "source-tree.py ${ARGV1} (status ${status}): ${errors}" PARENT_SCOPE)
        return()
    endif()
    string(REGEX MATCHALL "[^\n]+" changes "${changes}")
    set(tree_changes "${changes}" PARENT_SCOPE)
endfunction()

# Sets <depends> to the files of the checkout whose change means another commit, branch or
# tracked content: HEAD, the branch it names, packed-refs, the .git file of a worktree and
# every tracked file. Where one of git's files is missing (a branch kept only in
# packed-refs, no packed-refs yet), the folder it would appear in stands for it.
function(git_checkout_files source_dir branch depends error)
    set(${error} "" PARENT_SCOPE)
    set(git_paths HEAD packed-refs)
    if(NOT branch STREQUAL "")
        list(APPEND git_paths "${branch}")
    endif()
    set(options "")
    foreach(path IN LISTS git_paths)
        list(APPEND options --git-path "${path}")
    endforeach()
    git_in_source_tree("${source_dir}" status paths rev-parse --path-format=absolute ${options})
    string(REGEX MATCHALL "[^\n]+" paths "${paths}")
    list(LENGTH paths count)
    list(LENGTH git_paths expected)
    if(NOT status EQUAL 0 OR NOT count EQUAL expected)
        set(${error} "git rev-parse --git-path (status ${status}): ${paths}" PARENT_SCOPE)
        return()
    endif()
    set(files "")
    foreach(path IN LISTS paths)
        while(NOT EXISTS "${path}")
            cmake_path(GET path PARENT_PATH path)
        endwhile()
        list(APPEND files "${path}")
    endforeach()
    if(NOT IS_DIRECTORY "${source_dir}/.git")
        list(APPEND files "${source_dir}/.git")
    endif()
    # The files git's index tracks, and those of the commit, which the index may have lost.
    git_in_source_tree("${source_dir}" status tracked ls-files --cached)
    if(NOT status EQUAL 0)
        set(${error} "git ls-files (status ${status}): ${tracked}" PARENT_SCOPE)
        return()
    endif()
    git_in_source_tree("${source_dir}" status committed ls-tree -r --name-only --full-tree HEAD)
    if(NOT status EQUAL 0)
        set(${error} "git ls-tree (status ${status}): ${committed}" PARENT_SCOPE)
        return()
    endif()
    string(REGEX MATCHALL "[^\n]+" tracked "${tracked}\n${committed}")
    foreach(path IN LISTS tracked)
        # A deleted file already makes the tree differ from its commit.
        if(EXISTS "${source_dir}/${path}")
            list(APPEND files "${source_dir}/${path}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES files)
    set(${depends} "${files}" PARENT_SCOPE)
endfunction()

# Sets <prefix>_commit, _time (the commit's, in Unix seconds), _modified (TRUE where a
# tracked file's content differs from the commit's, or a file is tracked that the commit
# does not hold), _changes (a line for each such file) and _depends (see
# git_checkout_files) for the source tree, which must be the top of a checkout of its own;
# or sets <prefix>_error to why git cannot say.
function(git_checkout_state source_dir prefix)
    foreach(field IN ITEMS commit time modified changes depends error)
        set(${prefix}_${field} "" PARENT_SCOPE)
    endforeach()
    # Found anew: a git given to cpack in its settings is not the one on PATH.
    unset(git_checkout_git)
    find_program(git_checkout_git git NO_CACHE NO_DEFAULT_PATH PATHS ENV PATH)
    if(NOT git_checkout_git)
        build_table_tool_package(git package)
        set(${prefix}_error "git is not installed (Debian package: ${package})" PARENT_SCOPE)
        return()
    endif()
    # Only the tree's own history counts, never that of a folder above it.
    git_in_source_tree("${source_dir}" status top_level rev-parse --show-toplevel)
    if(NOT status EQUAL 0)
        set(${prefix}_error "${top_level}" PARENT_SCOPE)
        return()
    endif()
    file(REAL_PATH "${source_dir}" real_source_dir)
    if(NOT top_level STREQUAL real_source_dir)
        set(${prefix}_error "git finds the repository of ${top_level} instead" PARENT_SCOPE)
        return()
    endif()
    git_in_source_tree("${source_dir}" status commit_and_time log -1 --format=%H%n%ct)
    if(NOT status EQUAL 0 OR NOT commit_and_time MATCHES "^([0-9a-f]+)\n([0-9]+)$")
        set(${prefix}_error "git log (status ${status}): ${commit_and_time}" PARENT_SCOPE)
        return()
    endif()
    set(commit ${CMAKE_MATCH_1})
    set(time ${CMAKE_MATCH_2})
    string(LENGTH "${commit}" length)
    if(NOT length MATCHES "^(40|64)$")
        set(${prefix}_error "git log names the commit '${commit}'" PARENT_SCOPE)
        return()
    endif()
    # Known from here on, even where what follows cannot be said.
    set(${prefix}_commit ${commit} PARENT_SCOPE)
    # Each tracked file's bytes against the commit's blob: what git's index says of a file
    # (assume-unchanged, skip-worktree, its times) and what git converts (filters, line
    # ends) hide nothing, and a copy of the tree (as reprotest makes) is not modified.
    tree_changes_of("${source_dir}" checkout "${git_checkout_git}" "${source_dir}" ${commit})
    if(NOT tree_changes_error STREQUAL "")
        set(${prefix}_error "${tree_changes_error}" PARENT_SCOPE)
        return()
    endif()
    set(modified FALSE)
    if(tree_changes)
        set(modified TRUE)
    endif()
    git_in_source_tree("${source_dir}" status branch symbolic-ref -q HEAD)
    if(status EQUAL 0 AND branch MATCHES "^refs/")
        set(branch_file "${branch}")
    elseif(status EQUAL 1 AND branch STREQUAL "")
        # A detached HEAD holds the commit itself.
        set(branch_file "")
    else()
        set(${prefix}_error "git symbolic-ref HEAD (status ${status}): ${branch}" PARENT_SCOPE)
        return()
    endif()
    git_checkout_files("${source_dir}" "${branch_file}" depends error)
    if(NOT error STREQUAL "")
        set(${prefix}_error "${error}" PARENT_SCOPE)
        return()
    endif()
    set(${prefix}_commit ${commit} PARENT_SCOPE)
    set(${prefix}_time ${time} PARENT_SCOPE)
    set(${prefix}_modified ${modified} PARENT_SCOPE)
    set(${prefix}_changes "${tree_changes}" PARENT_SCOPE)
    set(${prefix}_depends "${depends}" PARENT_SCOPE)
endfunction()
