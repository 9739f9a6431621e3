#!/usr/bin/env bats
# The README and the guides list the builds, the machines, the image's platforms and the
# booted machines by hand: each list names exactly what builds.table has, so that a build
# added to the table and left out of a list, or a list that keeps one the table lost,
# fails here. Each check is shown failing on a document with a build left out.

bats_require_minimum_version 1.5.0

# shellcheck source=scripts/build-table.bash
source "$BATS_TEST_DIRNAME/../scripts/build-table.bash"

setup() {
    export LC_ALL=C
    docs=$BATS_TEST_DIRNAME/..
}

# Prints, in order, the first cell of each row of the Markdown table that follows the line
# of the file $1 that is $2, backquotes taken off.
markdown_column() {
    awk -v head="$2" '
        $0 == head { inside = 1; next }
        inside && /^\| --- / { next }
        inside && /^\|/ { split($0, cells, "|"); c = cells[2]; gsub(/^ +| +$|`/, "", c); print c; next }
        inside { exit }' "$1"
}

# Checks that the lines of $2 (what a document lists) are those of $3 (what the table
# has), in order; says which document $1 lists what otherwise.
same_list() {
    diff <(printf '%s\n' "$3") <(printf '%s\n' "$2") >/dev/null || {
        echo "$1 lists:"
        printf '  %s\n' "$2"
        echo "where builds.table has:"
        printf '  %s\n' "$3"
        return 1
    }
}

# The checks, each of a document: every one passes on the project's documents.
check_readme_builds() {
    same_list "$1's builds" "$(markdown_column "$1" '| build | what it is for | executable |')" \
        "$(table_select builds build)"
}
# shellcheck disable=SC2016  # the backquotes of the documents' Markdown
check_readme_archives() {
    local expected
    expected=$(table_select builds machine formats | awk -F '|' '$2 ~ /tar.gz/ { print "credit-banner-<version>-Linux-" $1 ".tar.gz" }')
    same_list "$1's Linux archives" "$(markdown_column "$1" '| archive | runs on | `uname -m` there |' | grep -- '-Linux-')" \
        "$expected"
}
# shellcheck disable=SC2016  # as above
check_platforms() {
    local listed expected
    expected=$(table_select builds platform | sed '/^$/d')
    # The platforms the document names in backquotes, in the sentence that lists the image's.
    listed=$(tr '\n' ' ' <"$1" | grep -o "$2[^.]*" | head -n 1 | grep -o '`linux/[^`]*`' | tr -d '`')
    same_list "$1's image platforms" "$listed" "$expected"
}
check_booted_machines() {
    same_list "$1's booted machines" "$(markdown_column "$1" '| archive | kernel (metapackage) | machine booted |')" \
        "$(table_select builds kind machine | awk -F '|' '$1 == "static" { print $2 }')"
}

@test "the README's and the guides' lists of builds, machines and platforms are the table's" {
    check_readme_builds "$docs/README.md"
    check_readme_archives "$docs/README.md"
    check_platforms "$docs/README.md" 'an image for each Linux machine above'
    check_platforms "$docs/doc/releasing.md" 'holding one image index with an image for'
    check_booted_machines "$docs/doc/developing.md"
}

@test "each check fails on a document that leaves the last static build out" {
    local last machine platform copy=$BATS_TEST_TMPDIR
    last=$(builds_of_kind static | tail -n 1)
    machine=$(build_cell "$last" machine) platform=$(build_cell "$last" platform)
    grep -v -F "| \`$last\` |" "$docs/README.md" >"$copy/README-builds.md"
    grep -v -F "Linux-$machine.tar.gz" "$docs/README.md" >"$copy/README-archives.md"
    sed "s|, \`$platform\`||; s| and \`$platform\`||" "$docs/README.md" >"$copy/README-platforms.md"
    sed "s|, \`$platform\`||; s| and \`$platform\`||" "$docs/doc/releasing.md" >"$copy/releasing.md"
    grep -v -F "| \`$machine\` |" "$docs/doc/developing.md" >"$copy/developing.md"
    run -1 check_readme_builds "$copy/README-builds.md"
    run -1 check_readme_archives "$copy/README-archives.md"
    run -1 check_platforms "$copy/README-platforms.md" 'an image for each Linux machine above'
    run -1 check_platforms "$copy/releasing.md" 'holding one image index with an image for'
    run -1 check_booted_machines "$copy/developing.md"
}
