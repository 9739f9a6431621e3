# shellcheck shell=bash
# The commands each build needs before it can be built and tested, each with the Debian
# package that installs it, as "command:package".

# shellcheck disable=SC2034  # read by the scripts that source this file
build_presets=(default)

# shellcheck disable=SC2034
requirements_default=(cmake:cmake c++:g++ bats:bats strace:strace)
