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

# Succeeds when this machine has every tool the given build needs; otherwise says which
# are missing and how to install them, and fails.
build_tools_installed() {
    local preset=$1 requirements_var="requirements_$1[@]" requirement
    local commands=() packages=()
    for requirement in "${!requirements_var}"; do
        if ! command -v "${requirement%%:*}" >/dev/null; then
            commands+=("${requirement%%:*}")
            # shellcheck disable=SC2206  # an entry may name several packages
            packages+=(${requirement#*:})
        fi
    done
    ((${#commands[@]} == 0)) && return
    echo "Skipping the $preset build: ${commands[*]} not found." \
        "Install with: sudo apt-get install ${packages[*]}"
    return 1
}

# Reads the one option of the scripts that go over every build into $require_all.
parse_require_all_option() {
    require_all=false
    case ${1-} in
    --require-all) require_all=true ;;
    "") ;;
    *)
        echo "usage: $0 [--require-all]" >&2
        exit 2
        ;;
    esac
}
