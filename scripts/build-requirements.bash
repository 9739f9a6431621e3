# shellcheck shell=bash
# The commands each build needs before it can be built and tested, each as
# "command:packages", the packages being the Debian ones that install it.
# shellcheck disable=SC2034  # read by the scripts that source this file

build_presets=(default static windows)

common_requirements=(cmake:cmake bats:bats strace:strace)
requirements_default=("${common_requirements[@]}" c++:g++)
requirements_static=("${common_requirements[@]}" musl-gcc:musl-tools)
requirements_windows=("${common_requirements[@]}" x86_64-w64-mingw32-g++:g++-mingw-w64-x86-64
    "wine:wine wine64")
