# Reads builds.table, the one table of what differs from one build to the next, as the
# JSON that scripts/read-table makes of it: every cell by its column's name.
include_guard(GLOBAL)

set(CREDIT_BANNER_BUILD_TABLE ${CMAKE_CURRENT_LIST_DIR}/../../builds.table)
cmake_path(NORMAL_PATH CREDIT_BANNER_BUILD_TABLE)
# A change to the table configures the build again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CREDIT_BANNER_BUILD_TABLE})

# Sets <result> to the table as JSON: each section's name with its rows, each an object of
# its cells. The table is read once a run of CMake, and stops it where it is malformed.
function(build_table_json result)
    get_property(json GLOBAL PROPERTY build_table_json)
    if(NOT json)
        if(NOT EXISTS /usr/bin/python3)
            message(FATAL_ERROR "python3 is not installed, which reads builds.table: "
                "scripts/install-tools --to-build ${CREDIT_BANNER_BUILD} installs it")
        endif()
        # Isolated: no PYTHONPATH or module of the user's can stand in for the reader's.
        execute_process(
            COMMAND /usr/bin/python3 -I ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../../scripts/read-table
                ${CREDIT_BANNER_BUILD_TABLE}
            OUTPUT_VARIABLE json ERROR_VARIABLE error RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            string(STRIP "${error}" error)
            message(FATAL_ERROR "builds.table cannot be read (${status}): ${error}")
        endif()
        set_property(GLOBAL PROPERTY build_table_json "${json}")
    endif()
    set(${result} "${json}" PARENT_SCOPE)
endfunction()

# Sets <prefix><column> to each cell of the row of the table's [section] at <index> (from
# 0), the column's name with "_" for its blanks, in capitals where UPPER is given
# (CREDIT_BANNER_ELF_MACHINE, say), and <prefix>columns to the columns' names.
# Sets <result> to the name of a column's variable: the column's blanks as underscores,
# and in capitals with UPPER.
function(build_table_variable column result)
    cmake_parse_arguments(PARSE_ARGV 2 arg UPPER "" "")
    string(REPLACE " " "_" variable "${column}")
    if(arg_UPPER)
        string(TOUPPER "${variable}" variable)
    endif()
    set(${result} "${variable}" PARENT_SCOPE)
endfunction()

function(build_table_row section index prefix)
    cmake_parse_arguments(PARSE_ARGV 3 arg UPPER "" "")
    build_table_json(json)
    string(JSON row GET "${json}" "${section}" ${index})
    string(JSON count LENGTH "${row}")
    math(EXPR last "${count} - 1")
    set(columns "")
    foreach(member RANGE ${last})
        string(JSON column MEMBER "${row}" ${member})
        string(JSON cell GET "${row}" "${column}")
        if(arg_UPPER)
            build_table_variable("${column}" variable UPPER)
        else()
            build_table_variable("${column}" variable)
        endif()
        set(${prefix}${variable} "${cell}" PARENT_SCOPE)
        list(APPEND columns "${column}")
    endforeach()
    set(${prefix}columns "${columns}" PARENT_SCOPE)
endfunction()

# Sets <last> to the index of the last row of the table's [section], from 0, for
# foreach(index RANGE ${last}); stops where the section has no rows.
function(build_table_last_row section last)
    build_table_json(json)
    string(JSON count ERROR_VARIABLE error LENGTH "${json}" "${section}")
    if(error OR count EQUAL 0)
        message(FATAL_ERROR "${CREDIT_BANNER_BUILD_TABLE} has no [${section}] table")
    endif()
    math(EXPR index "${count} - 1")
    set(${last} ${index} PARENT_SCOPE)
endfunction()

# Sets <result> to the index of the first row of the table's [section] whose <column> is
# the value, or to -1.
function(build_table_find section column value result)
    build_table_json(json)
    build_table_last_row(${section} last)
    foreach(index RANGE ${last})
        string(JSON cell ERROR_VARIABLE error GET "${json}" "${section}" ${index} "${column}")
        if(error)
            message(FATAL_ERROR "${CREDIT_BANNER_BUILD_TABLE} has no column '${column}' in [${section}]")
        elseif(cell STREQUAL value)
            set(${result} ${index} PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${result} -1 PARENT_SCOPE)
endfunction()

# Sets CREDIT_BANNER_<COLUMN> to each cell of the given build's row, and
# CREDIT_BANNER_COLUMNS to the names of its columns. Stops, listing the builds, when the
# table has none of that name.
function(build_table_read_build build)
    build_table_find(builds build "${build}" index)
    if(index EQUAL -1)
        build_table_last_row(builds last)
        set(known "")
        foreach(index RANGE ${last})
            build_table_row(builds ${index} row_)
            list(APPEND known ${row_build})
        endforeach()
        list(JOIN known ", " known)
        message(FATAL_ERROR "CREDIT_BANNER_BUILD is '${build}', not one of the builds of "
            "${CREDIT_BANNER_BUILD_TABLE}: ${known}")
    endif()
    build_table_row(builds ${index} CREDIT_BANNER_ UPPER)
    foreach(column IN LISTS CREDIT_BANNER_columns)
        build_table_variable("${column}" variable UPPER)
        set(CREDIT_BANNER_${variable} "${CREDIT_BANNER_${variable}}" PARENT_SCOPE)
    endforeach()
    set(CREDIT_BANNER_COLUMNS "${CREDIT_BANNER_columns}" PARENT_SCOPE)
endfunction()

# Sets <result> to the Debian package of the command (or file) in the table's [tools].
function(build_table_tool_package command result)
    build_table_find(tools command "${command}" index)
    if(index EQUAL -1)
        message(FATAL_ERROR "${CREDIT_BANNER_BUILD_TABLE} names no package for ${command}")
    endif()
    build_table_row(tools ${index} tool_)
    set(${result} ${tool_package} PARENT_SCOPE)
endfunction()

# Sets <result> to the first build of the table whose <column> holds the given word among
# its blanks.
function(build_table_first_build_with column word result)
    build_table_last_row(builds last)
    build_table_variable("${column}" variable)
    foreach(index RANGE ${last})
        build_table_row(builds ${index} row_)
        string(REPLACE " " ";" words "${row_${variable}}")
        if(word IN_LIST words)
            set(${result} ${row_build} PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${result} "" PARENT_SCOPE)
endfunction()
