# shellcheck shell=bash
# What the release scripts read of the project: its version, which the top CMakeLists.txt
# sets in its project() call, the one place it is written; and the commit and time that a
# source release records, as git archive wrote them.

# Prints the version that the CMakeLists.txt read on standard input declares; fails,
# saying so, where it declares none, or more than one.
project_version() {
    local versions
    versions=$(sed -n '/^project(/,/)/s/^[[:space:]]*VERSION[[:space:]]\{1,\}\([^[:space:])]*\).*/\1/p')
    if [[ ! $versions =~ ^[0-9]+(\.[0-9]+)*$ ]]; then
        echo "CMakeLists.txt should give its project() one VERSION of numbers and dots, not '${versions//$'\n'/ }'" >&2
        return 1
    fi
    echo "$versions"
}

# Prints the commit and its time that the source release of the given version, at the given
# path, records, as "<commit> <time>"; fails, saying so, where it records none.
recorded_commit() {
    local recorded
    recorded=$(tar --extract --to-stdout --force-local --file="$1" "credit-banner-$2/cmake/configure/exported-commit.txt") || true
    if [[ ! $recorded =~ ^[0-9a-f]{40}([0-9a-f]{24})?\ [0-9]+$ ]]; then
        echo "$1 records no commit and time in cmake/configure/exported-commit.txt, as git archive writes them" >&2
        return 1
    fi
    echo "$recorded"
}

# Prints "<build>|<release file>" for each release file of each build of the given version,
# as packaging/release-contract/release-files names them (read by scripts/read-table, by
# its columns' names); fails, saying why, where the file is malformed.
contract_release_files() {
    local top rows row
    top=$(dirname "${BASH_SOURCE[0]}")/..
    rows=$(python3 -I "$top/scripts/read-table" "$top/packaging/release-contract/release-files" "" build "release file") ||
        return
    while IFS= read -r row; do
        echo "${row//<version>/$1}"
    done <<<"$rows"
}
