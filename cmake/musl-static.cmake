# Builds static Linux executables against musl, for the machine that the cache variable
# CREDIT_BANNER_ARCH names by its Debian architecture name. Each machine's compiler is the
# wrapper that Debian's musl-dev for that architecture installs (musl-tools' musl-gcc for
# the host's own); like musl-gcc, it compiles C++ with the C library's headers only and
# links no C++ library: enough for a program that uses nothing but the C library.
#
# One row per machine:
#   compiler wrapper  the C compiler driver that builds against musl
#   binutils prefix   of the machine's own strip, readelf, objdump, ...
#   emulator          the qemu that runs its executables here, none for the host's own
#   machine           its name as its users know it from `uname -m` or a target triple;
#                     it names the release archive
#   class, byte order, ELF machine (as readelf names it)  what its executables must be
#   largest page      the largest page size of its kernels, in bytes: every loaded segment
#                     is aligned to it (AArch64 and POWER kernels may use 64 KiB pages)
#   CPU models        the emulator's models of the oldest and newest cores the executable
#                     must run on, where one executable serves several generations
set(static_architecture_columns
    ARCH COMPILER BINUTILS_PREFIX EMULATOR MACHINE ELF_CLASS BYTE_ORDER PAGE_SIZE ELF_MACHINE CPUS)
set(static_architectures
    # arch   | compiler wrapper           | binutils prefix        | emulator     | machine | class | byte order | largest page | ELF machine                   | CPU models
    "amd64   | musl-gcc                   | x86_64-linux-gnu-      |              | x86_64  | ELF64 | little     | 4096         | Advanced Micro Devices X86-64 |"
    "arm64   | aarch64-linux-musl-gcc     | aarch64-linux-gnu-     | qemu-aarch64 | aarch64 | ELF64 | little     | 65536        | AArch64                       |"
    "armel   | arm-linux-musleabi-gcc     | arm-linux-gnueabi-     | qemu-arm     | armv5te | ELF32 | little     | 4096         | ARM                           | arm926 arm1176 cortex-a7 cortex-a15"
    "i386    | i386-linux-musl-gcc        | i686-linux-gnu-        | qemu-i386    | i686    | ELF32 | little     | 4096         | Intel 80386                   |"
    "ppc64el | powerpc64le-linux-musl-gcc | powerpc64le-linux-gnu- | qemu-ppc64le | ppc64le | ELF64 | little     | 65536        | PowerPC64                     |"
    "s390x   | s390x-linux-musl-gcc       | s390x-linux-gnu-       | qemu-s390x   | s390x   | ELF64 | big        | 4096         | IBM S/390                     |")

# Sets CREDIT_BANNER_<column> to each field of the chosen machine's row.
foreach(row IN LISTS static_architectures)
    string(REGEX REPLACE " *\\| *" ";" fields "${row}")
    list(GET fields 0 arch)
    if(arch STREQUAL CREDIT_BANNER_ARCH)
        foreach(column IN LISTS static_architecture_columns)
            list(POP_FRONT fields CREDIT_BANNER_${column})
        endforeach()
    endif()
endforeach()
if(NOT CREDIT_BANNER_COMPILER)
    string(REGEX REPLACE " *\\|[^;]*" "" known "${static_architectures}")
    list(JOIN known ", " known)
    message(FATAL_ERROR "CREDIT_BANNER_ARCH is '${CREDIT_BANNER_ARCH}', not one of: ${known}")
endif()
# The projects that CMake builds to test the compiler read this file too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CREDIT_BANNER_ARCH)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${CREDIT_BANNER_MACHINE})

find_program(CREDIT_BANNER_COMPILER_PATH ${CREDIT_BANNER_COMPILER} REQUIRED)
set(CMAKE_CXX_COMPILER ${CREDIT_BANNER_COMPILER_PATH})

# CMake would look for binutils named after the wrapper, find none, and take the host's,
# whose strip cannot read another machine's executable.
foreach(tool IN ITEMS addr2line ar nm objcopy objdump ranlib readelf strip)
    string(TOUPPER ${tool} variable)
    find_program(CMAKE_${variable} ${CREDIT_BANNER_BINUTILS_PREFIX}${tool} REQUIRED)
endforeach()
find_program(CMAKE_LINKER ${CREDIT_BANNER_BINUTILS_PREFIX}ld REQUIRED)

# Only the tests need the emulator: without it the build still configures, builds and
# packages, and the test step fails saying what to install.
if(CREDIT_BANNER_EMULATOR)
    set(CREDIT_BANNER_EMULATOR_PACKAGE qemu-user)
    find_program(CREDIT_BANNER_EMULATOR_PATH ${CREDIT_BANNER_EMULATOR})
    if(CREDIT_BANNER_EMULATOR_PATH)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${CREDIT_BANNER_EMULATOR_PATH})
    endif()
endif()
