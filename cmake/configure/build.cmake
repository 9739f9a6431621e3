# Included before the project is declared: reads the build's row of builds.table (every
# cell as CREDIT_BANNER_<COLUMN>), checks that CMakePresets.json has the presets of every
# build of the table, and no other, and takes the toolchain file of the build's kind,
# cmake/toolchains/<kind>.cmake; the native kind has none.
include(${CMAKE_CURRENT_LIST_DIR}/../common/build-table.cmake)
build_table_read_build(${CREDIT_BANNER_BUILD})
include(${CMAKE_CURRENT_LIST_DIR}/presets-check.cmake)

if(NOT CREDIT_BANNER_KIND STREQUAL "native")
    set(toolchain ${CMAKE_CURRENT_LIST_DIR}/../toolchains/${CREDIT_BANNER_KIND}.cmake)
    cmake_path(NORMAL_PATH toolchain)
    if(NOT EXISTS "${toolchain}")
        message(FATAL_ERROR "builds.table gives ${CREDIT_BANNER_BUILD} the kind "
            "'${CREDIT_BANNER_KIND}', which has no toolchain file ${toolchain}")
    endif()
    if(DEFINED CMAKE_TOOLCHAIN_FILE AND NOT CMAKE_TOOLCHAIN_FILE STREQUAL toolchain)
        message(FATAL_ERROR "${CREDIT_BANNER_BUILD} is built with ${toolchain}, as its kind "
            "in builds.table says, not with CMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}")
    endif()
    set(CMAKE_TOOLCHAIN_FILE ${toolchain} CACHE FILEPATH "The toolchain of the build's kind")
endif()
