# shellcheck shell=bash
# Reads the release contract, packaging/release-contract/: what the users of the release
# files rely on, written down by hand, one kind of fact a file. Each file is a table: lines
# that start with "#" are comments, and cells are separated by "|".

# Prints the given columns, by their names, of each row of the given file of the contract
# (through scripts/read-table, the reader of every table of the project), the cells joined
# by "|", with the placeholders filled: <version> with the release's label, as git says it
# of the source tree (label_of_tree: the version, marked "+modified" where the tracked
# files differ from their commit), and each "<placeholder>=value" given after the columns
# with its value.
contract_rows() {
    local file=${BANNER_SOURCE_DIR:?}/packaging/release-contract/$1 columns=() rows
    shift
    while (($# > 0)) && [[ $1 != "<"*"="* ]]; do
        columns+=("$1")
        shift
    done
    rows=$("$BATS_TEST_DIRNAME/../scripts/read-table" "$file" "" "${columns[@]}") || return
    contract_fill "$rows" "$@"
}

# Prints the one line of the given file of the contract that is no comment, a template
# rather than a table, with its placeholders filled as contract_rows fills them.
contract_line() {
    local file=${BANNER_SOURCE_DIR:?}/packaging/release-contract/$1
    shift
    [[ -f $file ]] || {
        echo "the release contract has no $file" >&2
        return 1
    }
    contract_fill "$(grep -v '^#' "$file")" "$@"
}

# Prints the given text with the placeholders filled: <version>, and each
# "<placeholder>=value" given after it.
contract_fill() {
    local text=$1
    shift
    awk -v fills="$(printf '%s\n' "<version>=$(label_of_tree)" "$@")" '
        BEGIN {
            n = split(fills, pairs, "\n")
            for (i = 1; i <= n; i++) {
                j = index(pairs[i], "=")
                key[i] = substr(pairs[i], 1, j - 1)
                value[i] = substr(pairs[i], j + 1)
            }
        }
        {
            for (i = 1; i <= n; i++) {
                while ((k = index($0, key[i])) > 0) {
                    $0 = substr($0, 1, k - 1) value[i] substr($0, k + length(key[i]))
                }
            }
            print
        }' <<<"$text"
}

# Prints the names of the build's release files, one a line, as the contract gives them.
contract_release_files() {
    contract_rows release-files build "release file" | awk -F '|' -v build="${BANNER_BUILD:?}" '$1 == build { print $2 }'
}

# Prints the name of the build's archive among its release files: the tarball or the zip.
contract_archive() {
    contract_release_files | grep -E '\.(tar\.gz|zip)$'
}

# Prints the contract's listing of the build's archive, its folder filled in: the rows of
# "tarball" or "zip".
contract_archive_rows() {
    local archive
    archive=$(contract_archive) || return
    if [[ $archive == *.zip ]]; then
        contract_rows zip "type and mode" path installed "line ends" "<folder>=${archive%.zip}"
    else
        contract_rows tarball "type and mode" owner path installed "<folder>=${archive%.tar.gz}"
    fi
}

# Prints the time the release must be dated, from a source other than the build: the
# SOURCE_DATE_EPOCH the build was configured with; else the time git gives the commit the
# release is made from; else, in a source release, the time git archive wrote into it with
# its commit; else, without history, the start of the version's date.
release_time_expected() {
    local commit time
    if [[ -n ${BANNER_CONFIGURED_SOURCE_DATE_EPOCH-} ]]; then
        echo "$BANNER_CONFIGURED_SOURCE_DATE_EPOCH"
    elif [[ -e $BANNER_SOURCE_DIR/.git ]]; then
        git -C "$BANNER_SOURCE_DIR" show --no-patch --format=%ct "${BANNER_SOURCE_COMMIT:?}"
    elif read -r commit time <"$BANNER_SOURCE_DIR/cmake/configure/exported-commit.txt" &&
        [[ $commit != "\$Format:"* ]]; then
        echo "$time"
    else
        date -u -d "${BANNER_VERSION_DATE:?}" +%s
    fi
}
