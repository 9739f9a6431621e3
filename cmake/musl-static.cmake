# Builds Linux executables against musl with Debian's musl-gcc wrapper. The wrapper
# compiles C++ too, with the C library's headers only, and links no C++ library: enough
# for a program that uses nothing but the C library.
find_program(MUSL_GCC musl-gcc REQUIRED)
set(CMAKE_CXX_COMPILER ${MUSL_GCC})
