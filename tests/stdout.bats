#!/usr/bin/env bats
# Wherever standard output goes, the banner reaches it in full, or the exit status says
# that it did not.

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"

@test "a pipe receives the banner" {
    local status_file=$BATS_TEST_TMPDIR/status
    { banner 2>"$err" && echo 0 >"$status_file" || echo $? >"$status_file"; } | cat >"$out"
    status=$(<"$status_file")
    assert_behaviour "a pipe"
}

@test "a terminal shows the banner" {
    if on_windows && emulated; then
        skip "wine draws the terminal itself, moving the cursor in place of blanks"
    fi
    open_silent_pipe
    status=0
    on_idle_terminal "$(banner_command) 2>${err@Q}" >"$BATS_TEST_TMPDIR/screen" || status=$?
    exec 4>&-
    # The terminal ends each line with CR LF whatever the program wrote.
    tr -d '\r' <"$BATS_TEST_TMPDIR/screen" >"$out"
    assert_behaviour "a terminal" "$out" "$BATS_TEST_DIRNAME/fixtures/banner.txt"
}

@test "standard output closed, open only for reading or on a full device is a quiet failure" {
    local redirection case
    for redirection in '>&-|standard output closed' '1</dev/null|standard output open only for reading' \
        '>/dev/full|a full device'; do
        case=${redirection#*|} redirection=${redirection%%|*}
        status=0
        eval "banner $redirection 2>\"\$err\"" || status=$?
        assert_behaviour "$case" || {
            echo "with standard output $redirection"
            return 1
        }
    done
}

# Leaves the write end of a pipe on file descriptor 5 whose reader is already gone, so
# that the program's first write meets a closed pipe without any race.
open_pipe_without_reader() {
    mkfifo "$BATS_TEST_TMPDIR/pipe"
    # Opening read-write first lets the write-only open return at once.
    exec 4<>"$BATS_TEST_TMPDIR/pipe"
    exec 5>"$BATS_TEST_TMPDIR/pipe"
    exec 4<&-
}

# Runs the program into a pipe whose reader is gone, with SIGPIPE set up by the given
# option of env.
run_into_pipe_without_reader() {
    open_pipe_without_reader
    status=0
    env "$1" "${emulator[@]}" "$BANNER_EXE" >&5 2>"$err" || status=$?
    exec 5>&-
}

@test "a pipe whose reader is gone ends the program by SIGPIPE" {
    run_into_pipe_without_reader --default-signal=PIPE
    # Windows has no SIGPIPE: there the failed write is reported like any other.
    assert_behaviour "a pipe whose reader is gone"
}

@test "a pipe whose reader is gone is a failure when SIGPIPE is ignored" {
    run_into_pipe_without_reader --ignore-signal=PIPE
    assert_behaviour "a pipe whose reader is gone, SIGPIPE ignored"
}

@test "a close of standard output that fails is a quiet failure, after the whole banner" {
    if on_windows; then
        skip "wine closes its own descriptor of the program's output, never descriptor 1, whose close the launcher fails"
    fi
    # The launcher that fails the close is built for this machine.
    require_tool c++
    local launcher=$BATS_TEST_TMPDIR/fail-stdout-close
    c++ -std=c++17 -O2 -o "$launcher" "$BATS_TEST_DIRNAME/fail_stdout_close.cpp"
    status=0
    "$launcher" "${emulator[@]}" "$BANNER_EXE" >"$out" 2>"$err" || status=$?
    assert_behaviour "a close that fails"
}
