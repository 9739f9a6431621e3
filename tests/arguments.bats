#!/usr/bin/env bats
# The command line is accepted and ignored.

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"

# Runs the program with the given arguments and checks that it printed the banner
# as if it had been given none.
ignores_arguments() {
    run_banner "$@"
    if ! assert_behaviour "any arguments"; then
        echo "with arguments:$(printf ' [%q]' "$@")"
        return 1
    fi
}

@test "ordinary, empty, quoted and wildcard arguments change nothing" {
    ignores_arguments
    ignores_arguments one two three
    ignores_arguments '' ''
    ignores_arguments 'a blank' '  ' $'tab\there'
    ignores_arguments "'single'" '"double"' '"unbalanced' "it's"
    # shellcheck disable=SC2016,SC1003  # these are meant literally
    ignores_arguments '*' '?' '[a-z]*' '~' '$HOME' '%PATH%' '\'
    ignores_arguments $'line\nbreak' $'\r\n'
}

@test "bytes that are not UTF-8 change nothing" {
    ignores_arguments $'\xff\xfe' $'\xc3' $'caf\xe9' $'\x80'
}

@test "option-like arguments change nothing" {
    ignores_arguments --help
    ignores_arguments -h
    ignores_arguments -v --version
    ignores_arguments --
    ignores_arguments - -- --help
    ignores_arguments '/?'
}

@test "thousands of arguments change nothing" {
    local many
    mapfile -t many < <(seq 1 3000)
    ignores_arguments "${many[@]}"
}
