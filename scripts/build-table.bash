# shellcheck shell=bash
# Reads builds.table, the one table of the builds and of what each one, and each of the
# other checks, needs. Sourced by the scripts that go over the builds.

table_reader=$(dirname "${BASH_SOURCE[0]}")/read-table
build_table=$(dirname "${BASH_SOURCE[0]}")/../builds.table

# Prints the given columns, by their names, of each row of the table's [section], one row
# a line, the cells separated by "|" (scripts/read-table, the table's one reader, which
# needs python3: scripts/install-tools installs it first where it is missing).
table_select() {
    if ! command -v python3 >/dev/null; then
        echo "python3 is not installed, which reads builds.table. Install it with: $(install_command "$table_reader_package")" >&2
        return 1
    fi
    python3 -I "$table_reader" "$build_table" "$@"
}

# The Debian package of python3, which reads the table, and so cannot be read from it
# (tests/install-tools.bats checks it against the table's own [tools]).
# shellcheck disable=SC2034  # read by scripts/install-tools
table_reader_package=python3

# Prints the given column of the given build's row.
build_cell() {
    local rows
    rows=$(table_select builds build "$2") || return
    awk -F '|' -v build="$1" '$1 == build { print $2 }' <<<"$rows"
}

# Prints the Debian package of the given command (or file) among the shared tools.
tool_package() {
    local rows
    rows=$(table_select tools command package) || return
    awk -F '|' -v command="$1" '$1 == command { print $2; exit }' <<<"$rows"
}

# Prints, one a line, "kind name package" for each thing the given build or check needs
# (to build, to test, or both when no second argument is given): a command or a file
# from the shared tools that names the build, its kind or the check among its users, or
# a Debian package of the build's own.
requirements_of() {
    local user=$1 phase=${2-} kind tool package needed_to users rows
    kind=$(build_cell "$user" kind) || return
    rows=$(table_select tools command package "needed to" users) || return
    while IFS='|' read -r tool package needed_to users; do
        [[ -z $phase || $phase == "$needed_to" ]] || continue
        if [[ " $users " == *" $user "* || (-n $kind && " $users " == *" $kind "*) ]]; then
            if [[ $tool == /* ]]; then
                echo "file $tool $package"
            else
                echo "command $tool $package"
            fi
        fi
    done <<<"$rows"
    local column packages cell
    for column in "to build" "to test"; do
        [[ -z $phase || "to $phase" == "$column" ]] || continue
        cell=$(build_cell "$user" "$column") || return
        read -ra packages <<<"$cell"
        for package in "${packages[@]}"; do
            echo "package $package $package"
        done
    done
}

# Succeeds when this machine has the requirement: kind and name, as requirements_of
# prints them.
requirement_present() {
    case $1 in
    command) command -v "$2" >/dev/null ;;
    file) [[ -e $2 ]] ;;
    package) [[ $(dpkg-query --show --showformat='${db:Status-Status}' "$2" 2>/dev/null) == installed ]] ;;
    esac
}

# Prints "name package" for each requirement of the given build or check (to build, to
# test, or both when no second argument is given) that this machine lacks.
missing_tools() {
    local requirements kind name package
    requirements=$(requirements_of "$@") || return
    while read -r kind name package; do
        [[ -z $kind ]] || requirement_present "$kind" "$name" || echo "$name $package"
    done <<<"$requirements"
}

# Succeeds when the given build runs under qemu, so that its times would be the emulator's.
runs_under_qemu() {
    [[ $(build_cell "$1" emulator) == qemu-* ]]
}

# Prints, once each, the architectures that the given packages name as "package:arch",
# which apt installs only once that architecture has been added.
package_architectures() {
    printf '%s\n' "$@" | sed -n 's/^[^:]*:\(.*\)$/\1/p' | LC_ALL=C sort -u
}

# Prints, one a line, the steps that install the given Debian packages: adding each
# architecture that a "package:arch" names and dpkg does not know yet, reading the package
# lists anew, and installing the packages.
install_steps() {
    local known architecture
    known=$(dpkg --print-architecture 2>/dev/null && dpkg --print-foreign-architectures 2>/dev/null) || true
    for architecture in $(package_architectures "$@"); do
        grep -qx "$architecture" <<<"$known" || echo "dpkg --add-architecture $architecture"
    done
    echo "apt-get update"
    echo "apt-get install --no-install-recommends $*"
}

# Prints one command line that installs the given Debian packages, as this user can run
# it: as it is for root, each step through sudo for a user who has it, and otherwise
# through su, which asks for root's password.
install_command() {
    local step line=""
    while read -r step; do
        if [[ $(id -u) == 0 ]] || ! command -v sudo >/dev/null; then
            line+="${line:+ && }$step"
        else
            line+="${line:+ && }sudo $step"
        fi
    done < <(install_steps "$@")
    if [[ $(id -u) != 0 ]] && ! command -v sudo >/dev/null; then
        line="su root -c '$line'"
    fi
    echo "$line"
}

# Prints, one a line, those of the given packages that Debian's archive lacks and that
# builds.table's [from source] builds here. The table was read already: one without that
# section builds nothing.
packages_from_source() {
    local things package
    things=$(table_select "from source" thing 2>/dev/null) || things=""
    for package in "$@"; do
        grep -qxF -- "$package" <<<"$things" && echo "$package"
    done
    return 0
}

# Succeeds when this machine has everything the given build or check needs (to build, to
# test, or both when no second argument is given); otherwise says which are missing and
# how to install them, and fails. apt-get cannot install a package that is built from
# source: scripts/install-tools builds it, and installs the rest.
tools_installed() {
    local missing packages built option=""
    missing=$(missing_tools "$@") || {
        echo "Skipping $1: what it needs cannot be read from builds.table"
        return 1
    }
    [[ -z $missing ]] && return
    packages=$(cut -d' ' -f2 <<<"$missing" | LC_ALL=C sort -u | xargs)
    # shellcheck disable=SC2086  # one word a package
    built=$(packages_from_source $packages | xargs)
    if [[ -n $built ]]; then
        # What only the tests need install-tools installs with the rest.
        [[ ${2-} != build ]] || option=" --to-build"
        echo "Skipping $1: $(cut -d' ' -f1 <<<"$missing" | xargs) not found ($built: not in Debian's archive," \
            "built here from its source package). Install with: scripts/install-tools$option $1"
    else
        # shellcheck disable=SC2086  # one word a package
        echo "Skipping $1: $(cut -d' ' -f1 <<<"$missing" | xargs) not found. Install with: $(install_command $packages)"
    fi
    return 1
}

# Prints the builds of the given kind, one a line, in the table's order.
builds_of_kind() {
    local rows
    rows=$(table_select builds build kind) || return
    awk -F '|' -v kind="$1" '$2 == kind { print $1 }' <<<"$rows"
}

# Reads the builds of the table into the array builds; fails, saying why, when there are
# none. (Configuring a build checks the presets of CMakePresets.json against the table.)
# shellcheck disable=SC2034  # read by the scripts that source this file
read_builds() {
    local rows
    rows=$(table_select builds build) || return
    mapfile -t builds <<<"$rows"
    if [[ -z $rows ]]; then
        echo "builds.table has no build" >&2
        return 1
    fi
}

# Reads the one option of the scripts that go over every build into $require_all.
# shellcheck disable=SC2034  # read by the scripts that source this file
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
