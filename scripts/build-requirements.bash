# shellcheck shell=bash
# The commands each build needs before it can be built and tested, each as
# "command:packages", the packages being the Debian ones that install it.
# shellcheck disable=SC2034  # read by the scripts that source this file

build_presets=(default static windows)

common_requirements=(cmake:cmake bats:bats strace:strace)
linux_requirements=("${common_requirements[@]}" groff:groff-base man:man-db)
requirements_default=("${linux_requirements[@]}" c++:g++)
requirements_static=("${linux_requirements[@]}" musl-gcc:musl-tools)
requirements_windows=("${common_requirements[@]}" x86_64-w64-mingw32-g++:g++-mingw-w64-x86-64
    "wine:wine wine64")

# Not needed, but used by the tests where installed, and so installed in CI.
optional_requirements=(mandoc:mandoc)

# Prints the requirements of the given build that this machine lacks, one a line.
missing_requirements() {
    local requirements_var="requirements_$1[@]" requirement
    for requirement in "${!requirements_var}"; do
        command -v "${requirement%%:*}" >/dev/null || echo "$requirement"
    done
}

# Says why the given build is skipped, given its missing requirements as arguments.
report_skipped_build() {
    local preset=$1 requirement commands=() packages=()
    shift
    for requirement; do
        commands+=("${requirement%%:*}")
        # shellcheck disable=SC2206  # an entry may name several packages
        packages+=(${requirement#*:})
    done
    echo "Skipping the $preset build: ${commands[*]} not found." \
        "Install with: sudo apt-get install ${packages[*]}"
}
