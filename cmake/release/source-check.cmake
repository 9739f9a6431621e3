# Included by cpack (cpack-project.cmake), once it has read the build's record: refuses to
# release a source tree that is no longer the one the build was configured from. A commit,
# another branch or a detached HEAD since, or an edit of a tree recorded as clean, would
# give release files of one tree named, dated and described as another's; so would a
# source release (a tree without a .git) edited since. Reads git_checkout_cmake, the cmake
# that configured the build.
include(${CMAKE_CURRENT_LIST_DIR}/../configure/release-time.cmake)

function(check_source_tree)
    set(again "configure ${PROJECT_BINARY_DIR} again (cmake --preset ${CREDIT_BANNER_BUILD}, "
        "or a build, which configures it: cmake --build --preset ${CREDIT_BANNER_BUILD}), then "
        "run cpack. No release file was made.")
    if(NOT EXISTS "${PROJECT_SOURCE_DIR}/.git")
        check_exported_tree()
        return()
    endif()
    git_checkout_state("${PROJECT_SOURCE_DIR}" now)
    if(NOT now_commit STREQUAL "" AND NOT now_commit STREQUAL CREDIT_BANNER_SOURCE_COMMIT)
        message(FATAL_ERROR "${PROJECT_SOURCE_DIR} is at commit ${now_commit}, but "
            "${PROJECT_BINARY_DIR} was configured at commit '${CREDIT_BANNER_SOURCE_COMMIT}', "
            "whose release it would name and date: " ${again})
    endif()
    if(NOT now_error STREQUAL "")
        message(FATAL_ERROR "git cannot say which commit ${PROJECT_SOURCE_DIR} is at, or "
            "whether its files are the commit's, so it cannot be released as the commit "
            "${PROJECT_BINARY_DIR} was configured at: ${now_error}\nNo release file was made.")
    endif()
    if(now_modified AND CREDIT_BANNER_RELEASE_LABEL STREQUAL PROJECT_VERSION)
        message(FATAL_ERROR "The tracked files of ${PROJECT_SOURCE_DIR} differ from commit "
            "${now_commit}, but ${PROJECT_BINARY_DIR} was configured with them as they are "
            "in the commit, and would release them as ${PROJECT_VERSION}: commit or undo the "
            "change, or, to release the tree as it is, labelled as modified, " ${again})
    endif()
endfunction()

# A source release recorded as clean must still hold its commit's files: one edited since
# the build was configured would be released as the commit.
function(check_exported_tree)
    if(NOT CREDIT_BANNER_RELEASE_LABEL STREQUAL PROJECT_VERSION)
        return()
    endif()
    exported_commit_of("${PROJECT_SOURCE_DIR}" commit time)
    if(NOT commit STREQUAL CREDIT_BANNER_SOURCE_COMMIT)
        message(FATAL_ERROR "${PROJECT_SOURCE_DIR} is the source release of commit '${commit}', "
            "but ${PROJECT_BINARY_DIR} was configured from commit "
            "'${CREDIT_BANNER_SOURCE_COMMIT}': " ${again})
    endif()
    if(commit STREQUAL "")
        return()
    endif()
    tree_changes_of("${PROJECT_SOURCE_DIR}" export "${PROJECT_SOURCE_DIR}" ${commit} ${time})
    if(NOT tree_changes_error STREQUAL "" OR tree_changes)
        list(JOIN tree_changes "\n  " changes)
        message(FATAL_ERROR "The files of ${PROJECT_SOURCE_DIR} differ from commit ${commit}, "
            "but ${PROJECT_BINARY_DIR} was configured with them as they are in the commit, and "
            "would release them as ${PROJECT_VERSION}: ${tree_changes_error}\n  ${changes}\n"
            "Undo the change, or, to release the tree as it is, labelled as modified, " ${again})
    endif()
endfunction()

check_source_tree()
