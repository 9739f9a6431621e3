#!/usr/bin/env bats
# The manual page is well-formed and says what the program does.

# shellcheck source=tests/record.bash
source "$BATS_TEST_DIRNAME/record.bash"

bats_require_minimum_version 1.5.0

setup() {
    page=${BANNER_MAN_PAGE:?BANNER_MAN_PAGE must name the manual page}
}

# Runs a checker, which must succeed and say nothing at all.
assert_silent_success() {
    run --separate-stderr "$@"
    [[ $status -eq 0 && -z $output && -z $stderr ]] || {
        echo "$* (status $status):"
        echo "$output$stderr"
        return 1
    }
}

@test "groff finds nothing to warn of on the manual page" {
    assert_silent_success groff -ww -z -man "$page"
}

@test "mandoc's lint finds nothing on the manual page" {
    command -v mandoc >/dev/null || skip "mandoc is not installed"
    assert_silent_success mandoc -T lint "$page"
}

@test "the manual page shows the banner line for line, the exit status and the version" {
    local rendered line
    # Plain text: no overstruck bold, no indent.
    rendered=$(groff -man -T ascii "$page" | sed -e 's/.\x08//g' -e 's/^ *//')
    while IFS= read -r line; do
        grep -qxF -- "$line" <<<"$rendered" || {
            echo "the banner line '$line' is not on the page:"
            echo "$rendered"
            return 1
        }
    done <"$BATS_TEST_DIRNAME/fixtures/banner.txt"
    for line in NAME SYNOPSIS DESCRIPTION "EXIT STATUS"; do
        grep -qx -- "$line" <<<"$rendered"
    done
    [[ $rendered == *"credit-banner ${BANNER_VERSION:?}"* ]]
}

@test "man renders the page" {
    run --separate-stderr man -l "$page"
    [[ $status -eq 0 && $output == *"Program By dovrane"* && -z $stderr ]]
}
