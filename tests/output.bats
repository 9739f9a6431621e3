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

# Runs the program under strace, following an emulator's threads, with standard output
# sent to a "file" or a "pipe"; leaves in $trace every system call of the run, one a line.
traced_banner() {
    local traces=$BATS_TEST_TMPDIR/traces-$1
    mkdir "$traces"
    local command=(strace -qq -ff -o "$traces/trace" "${emulator[@]}" "$BANNER_EXE")
    status=0
    case $1 in
    file) "${command[@]}" >"$out" 2>"$err" || status=$? ;;
    pipe)
        "${command[@]}" 2>"$err" | cat >"$out"
        status=${PIPESTATUS[0]}
        ;;
    esac
    trace=$BATS_TEST_TMPDIR/trace-$1
    if ! compgen -G "$traces/trace.*" >/dev/null; then
        echo "strace traced nothing (status $status), and said:"
        cat "$err"
        return 1
    fi
    cat "$traces"/trace.* >"$trace"
}

@test "the whole banner leaves in one write, to a file and to a pipe, and nothing else is written" {
    if on_windows; then
        skip "wine writes for the program through a descriptor of its own, which a trace cannot tell from wine's others; the concurrent runs cover this build"
    fi
    require_tool strace

    local destination writes opens_for_writing network
    for destination in file pipe; do
        traced_banner "$destination"
        assert_banner_run || {
            echo "with standard output to a $destination"
            return 1
        }
        writes=$(grep -E '^(write|writev|pwrite64|pwritev2?)\(' "$trace" || true)
        # One system call, to standard output, whose result is the banner's whole size.
        [[ $(wc -l <<<"$writes") -eq 1 && $writes =~ ^writev?\(1,\ .*\ =\ $(wc -c <"$expected")$ ]] || {
            echo "to a $destination, expected one write of the whole banner to standard output, got:"
            echo "$writes"
            return 1
        }
        opens_for_writing=$(grep -E '^(open|openat|openat2|creat)\(' "$trace" |
            grep -E 'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|^creat' || true)
        network=$(grep -E '^(socket|connect|bind|sendto|sendmsg)\(' "$trace" || true)
        [[ -z $opens_for_writing$network ]] || {
            echo "unexpected system calls:"
            echo "$opens_for_writing$network"
            return 1
        }
    done
}
