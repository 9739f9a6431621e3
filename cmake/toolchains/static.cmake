# The toolchain of the builds of kind static: read by CMake when the project is configured
# (and by the projects it builds to test the compiler), it sets the compiler and binutils
# that link static Linux executables against musl, for the machine of the build that the
# cache variable CREDIT_BANNER_BUILD names in builds.table, and the emulator that runs
# them. Each machine's compiler is the wrapper that Debian's musl-dev for that
# architecture installs (musl-tools' musl-gcc for the host's own); like musl-gcc, it
# compiles C++ with the C library's headers only and links no C++ library: enough for a
# program that uses nothing but the C library.
include(${CMAKE_CURRENT_LIST_DIR}/../common/build-table.cmake)
build_table_read_build("${CREDIT_BANNER_BUILD}")
# The projects that CMake builds to test the compiler read this file too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CREDIT_BANNER_BUILD)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${CREDIT_BANNER_MACHINE})

find_program(CREDIT_BANNER_COMPILER_PATH ${CREDIT_BANNER_COMPILER} REQUIRED)
set(CMAKE_CXX_COMPILER ${CREDIT_BANNER_COMPILER_PATH})

# CMake would look for binutils named after the wrapper, find none, and take the host's,
# whose strip cannot read another machine's executable.
foreach(tool IN ITEMS addr2line ar nm objcopy objdump ranlib readelf strip)
    string(TOUPPER ${tool} variable)
    find_program(CMAKE_${variable} ${CREDIT_BANNER_BINUTILS}${tool} REQUIRED)
endforeach()
find_program(CMAKE_LINKER ${CREDIT_BANNER_BINUTILS}ld REQUIRED)

# Only the tests need the emulator: without it the build still configures, builds and
# packages, and the test step fails saying what to install.
if(CREDIT_BANNER_EMULATOR)
    find_program(CREDIT_BANNER_EMULATOR_PATH ${CREDIT_BANNER_EMULATOR})
    if(CREDIT_BANNER_EMULATOR_PATH)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${CREDIT_BANNER_EMULATOR_PATH})
    endif()
endif()
