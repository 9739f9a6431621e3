#!/usr/bin/env bats
# The documents say what builds.table and the top CMakeLists.txt say, where they repeat
# it for their readers: the packages their install commands name, and the program's one
# description (documented-builds.bats holds their lists of builds to the table).

bats_require_minimum_version 1.5.0

setup() {
    source_dir=$BATS_TEST_DIRNAME/..
    reader=$source_dir/scripts/read-table
    export LC_ALL=C
}

# Prints the given columns of the table's [section], as read-table does.
table() {
    "$reader" "$source_dir/builds.table" "$@"
}

@test "every package that a document's apt-get install names is one that builds.table names" {
    local known document line package unknown=()
    known=$({
        table tools package
        table builds "to build" "to test" | tr -s '| ' '\n'
    } | sed 's/:.*//' | grep -v '^$' | sort -u)
    for document in README.md doc/developing.md doc/releasing.md; do
        # Each install command, joined with the line it may run on to.
        while read -r line; do
            for package in $line; do
                grep -qx -- "$package" <<<"$known" || unknown+=("$document: $package")
            done
        done < <(tr '\n' ' ' <"$source_dir/$document" | grep -oE 'apt-get install [a-z0-9 .+-]+' |
            sed 's/^apt-get install //')
    done
    ((${#unknown[@]} == 0)) || {
        printf 'named in an install command, but not in builds.table: %s\n' "${unknown[@]}"
        return 1
    }
}

# The check of the document $1: each install command it gives with scripts/install-tools
# beside it ("`sudo apt-get install P...`, or `scripts/install-tools NAME`") names exactly
# the packages that builds.table gives NAME, so that either one installs what it needs.
# shellcheck disable=SC2016  # the backquotes of the documents' Markdown
check_paired_installs() {
    local listed check expected faults=()
    while IFS='|' read -r listed check; do
        expected=$(source "$source_dir/scripts/build-table.bash" && requirements_of "$check" | cut -d' ' -f3 | sort -u | xargs) || return
        listed=$(tr ' ' '\n' <<<"$listed" | sed '/^$/d' | sort -u | xargs)
        [[ -n $expected && $listed == "$expected" ]] ||
            faults+=("$1: the install command beside scripts/install-tools $check names: $listed; $check needs: $expected")
    done < <(tr '\n' ' ' <"$1" | tr -s ' ' |
        grep -oE 'apt-get install [a-z0-9 .+-]+`, or `scripts/install-tools [a-z-]+`' |
        sed -E 's/^apt-get install ([^`]*)`, or `scripts\/install-tools ([a-z-]+)`$/\1|\2/')
    ((${#faults[@]} == 0)) || {
        printf '%s\n' "${faults[@]}"
        return 1
    }
}

# shellcheck disable=SC2016  # as above
@test "each install command given beside scripts/install-tools names what install-tools would install" {
    local document paired=0
    for document in README.md doc/developing.md doc/releasing.md; do
        check_paired_installs "$source_dir/$document"
        paired=$((paired + $(tr '\n' ' ' <"$source_dir/$document" | grep -o 'or `scripts/install-tools [a-z-]*`' | wc -l)))
    done
    ((paired > 0)) || {
        echo "no document gives an install command beside scripts/install-tools: the check checked nothing"
        return 1
    }
}

# shellcheck disable=SC2016  # as above
@test "the check of those install commands fails one that leaves a package out or adds one" {
    local copy=$BATS_TEST_TMPDIR/README.md
    sed 's/ binutils-mingw-w64-x86-64 / /' "$source_dir/README.md" >"$copy"
    cmp -s "$copy" "$source_dir/README.md" && {
        echo "the README's install command for verify-release names no binutils-mingw-w64-x86-64 to leave out"
        return 1
    }
    run -1 check_paired_installs "$copy"
    sed 's/ minisign cmake`, or `scripts\/install-tools verify-release`/ minisign cmake make`, or `scripts\/install-tools verify-release`/' \
        "$source_dir/README.md" >"$copy"
    run -1 check_paired_installs "$copy"
    run -0 check_paired_installs "$source_dir/README.md"
}

@test "the README, the manual page and the Debian package's contract give the program's one description" {
    local description
    description=$(sed -n 's/^ *DESCRIPTION "\(.*\)"$/\1/p' "$source_dir/CMakeLists.txt")
    [[ -n $description ]] || {
        echo "the top CMakeLists.txt declares no description"
        return 1
    }
    grep -qF -- "\`credit-banner\`: $description." "$source_dir/README.md" || {
        echo "the README does not say '$description'"
        return 1
    }
    grep -qxF -- 'credit-banner \- @PROJECT_DESCRIPTION@' "$source_dir/man/credit-banner.1.in" || {
        echo "the manual page's NAME is not the description"
        return 1
    }
    grep -qE "^Description +\| $description\$" "$source_dir/packaging/release-contract/deb-control" || {
        echo "the release contract gives the .deb another description than '$description'"
        return 1
    }
}
