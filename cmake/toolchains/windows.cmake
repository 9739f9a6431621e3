# The toolchain of the builds of kind windows: read by CMake when the project is configured,
# it cross-builds 64-bit Windows executables with Debian's mingw-w64 compilers, as the
# build's row of builds.table names them, and runs them under wine.
include(${CMAKE_CURRENT_LIST_DIR}/../common/build-table.cmake)
build_table_read_build("${CREDIT_BANNER_BUILD}")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CREDIT_BANNER_BUILD)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${CREDIT_BANNER_MACHINE})

set(CMAKE_CXX_COMPILER ${CREDIT_BANNER_COMPILER})
set(CMAKE_RC_COMPILER ${CREDIT_BANNER_BINUTILS}windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Only the tests need wine: without it the build still configures, builds and packages,
# and the test step fails saying what to install.
# Each start of wine runs with address space randomisation off: now and then wine fails to
# start, before the program runs, where the randomisation puts a mapping of its own at the
# address of Windows' shared user data ("failed to map the shared user data", which
# WINEDEBUG=-all keeps silent; 1 start in about 500 to 3000 here, under load).
find_program(WINE_EXECUTABLE NAMES ${CREDIT_BANNER_EMULATOR} wine64 PATHS /usr/lib/wine)
find_program(SETARCH_EXECUTABLE setarch)
if(WINE_EXECUTABLE AND SETARCH_EXECUTABLE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${SETARCH_EXECUTABLE} -R ${WINE_EXECUTABLE})
endif()
