#!/usr/bin/env bats
# Standard input is never read: the program does not wait for it.

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"

@test "empty standard input changes nothing" {
    run_banner </dev/null
    assert_behaviour "empty standard input"
}

@test "closed standard input changes nothing" {
    run_banner <&-
    assert_behaviour "closed standard input"
}

@test "a pipe that never sends does not hold the program up" {
    open_silent_pipe
    status=0
    timeout 20 "${emulator[@]}" "$BANNER_EXE" <&4 >"$out" 2>"$err" || status=$?
    exec 4>&-
    assert_behaviour "a silent pipe on standard input"
}

@test "an idle terminal on standard input does not hold the program up" {
    open_silent_pipe
    status=0
    on_idle_terminal "$(banner_command) >${out@Q} 2>${err@Q}" >/dev/null || status=$?
    exec 4>&-
    assert_behaviour "an idle terminal on standard input"
}
