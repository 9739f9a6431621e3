#!/usr/bin/env bats
# What the program prints, and that it prints the same every time.

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"

@test "prints the four-line banner, writes nothing to standard error and exits 0" {
    run_banner
    assert_banner_run
}

@test "closed standard error changes nothing" {
    status=0
    banner >"$out" 2>&- || status=$?
    assert_status 0
    assert_banner "$out"
    assert_workdir_untouched
}

@test "the expected banner is 62 bytes with LF line ends, 66 with CR LF" {
    local size
    size=$(wc -c <"$expected")
    if on_windows; then
        ((size == 66))
    else
        ((size == 62))
    fi
}

@test "fifty runs at once all print the same banner" {
    local i pids=()
    for i in {1..50}; do
        banner >"$BATS_TEST_TMPDIR/out.$i" 2>"$BATS_TEST_TMPDIR/err.$i" &
        pids+=($!)
    done
    for i in {1..50}; do
        wait "${pids[i - 1]}" || {
            echo "run $i exited with status $?"
            return 1
        }
        assert_banner "$BATS_TEST_TMPDIR/out.$i"
        assert_empty "$BATS_TEST_TMPDIR/err.$i"
    done
    assert_workdir_untouched
}

@test "writes to standard output alone, and the final flush adds no write" {
    if emulated; then
        skip "the system calls traced would be the emulator's, not the program's"
    fi
    command -v strace >/dev/null || skip "strace is not installed"

    local trace=$BATS_TEST_TMPDIR/trace
    strace -qq -o "$trace" "$BANNER_EXE" >"$out" 2>"$err"
    assert_banner "$out"
    assert_empty "$err"

    local writes opens_for_writing network
    writes=$(grep -E '^(write|writev|pwrite64|pwritev2?)\(' "$trace" || true)
    opens_for_writing=$(grep -E '^(open|openat|openat2|creat)\(' "$trace" |
        grep -E 'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|^creat' || true)
    network=$(grep -E '^(socket|connect|bind|sendto|sendmsg)\(' "$trace" || true)

    if [[ $(wc -l <<<"$writes") -ne ${BANNER_REDIRECTED_WRITES:-1} ]] ||
        grep -qvE '^writev?\(1, ' <<<"$writes"; then
        echo "expected ${BANNER_REDIRECTED_WRITES:-1} write(s) to standard output, got:"
        echo "$writes"
        return 1
    fi
    [[ -z $opens_for_writing$network ]] || {
        echo "unexpected system calls:"
        echo "$opens_for_writing$network"
        return 1
    }
}
