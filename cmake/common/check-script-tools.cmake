# Run by the release scripts (source-release, gather-release, sign-release, verify-release)
# before they run any tool, as
#   cmake -D script=<name> -P cmake/common/check-script-tools.cmake
# Stops, naming the tool and what is wrong, unless each tool that builds.table's [tools]
# says the script needs is, as PATH finds it, a file of its Debian package, with that
# package's files as it installed them (dpkg --verify, its conffiles aside): the check the
# release step makes of its own tools, so that a stand-in put first on PATH, or a changed
# copy of a tool, runs in none of them.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED script)
    message(FATAL_ERROR "usage: cmake -D script=<name> -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
function(stop_script_tools)
    list(JOIN ARGN "" text)
    message(FATAL_ERROR "${script}: ${text}")
endfunction()
set(debian_stop stop_script_tools)
include(${CMAKE_CURRENT_LIST_DIR}/build-table.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/debian-package.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/release-tools.cmake)

build_table_last_row(tools last)
set(tools "")
foreach(index RANGE ${last})
    build_table_row(tools ${index} row_)
    string(REPLACE " " ";" users "${row_users}")
    if(script IN_LIST users)
        list(APPEND tools "${row_command}")
    endif()
endforeach()
if(NOT tools)
    stop_script_tools("builds.table names no tool that it needs")
endif()
list(REMOVE_DUPLICATES tools)
set(files "")
foreach(tool IN LISTS tools)
    release_tool_file("${tool}" file)
    list(APPEND files "${file}")
endforeach()
debian_prefetch(${files})
foreach(tool IN LISTS tools)
    resolve_release_tool("${tool}" found)
endforeach()
