# Cross-builds static AArch64 Linux executables against musl with the wrapper that
# Debian's musl-dev:arm64 installs, and runs them under qemu-aarch64. Like musl-gcc, the
# wrapper compiles C++ with the C library's headers only and links no C++ library. The
# linker keeps its 64 KiB maximum page size, so that the executable runs on kernels with
# 64 KiB pages too.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

find_program(AARCH64_MUSL_GCC aarch64-linux-musl-gcc REQUIRED)
set(CMAKE_CXX_COMPILER ${AARCH64_MUSL_GCC})

find_program(QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_AARCH64})
