#!/usr/bin/env bats
# What the program prints, and that it prints the same every time.

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"

@test "prints the four-line banner, writes nothing to standard error and exits 0" {
    run_banner
    assert_behaviour "the banner"
}

@test "closed standard error changes nothing" {
    status=0
    banner >"$out" 2>&- || status=$?
    assert_behaviour "standard error closed"
}

@test "the banner is 62 bytes in four lines ending in LF on Linux, 66 ending in CR LF on Windows" {
    run_banner
    assert_status 0
    local size line_feeds returns line_ends
    size=$(wc -c <"$out")
    line_feeds=$(tr -d -c '\n' <"$out" | wc -c)
    returns=$(tr -d -c '\r' <"$out" | wc -c)
    # Each line end, as it ends the line: CR LF, or LF alone.
    line_ends=$(od -A n -v -t x1 "$out" | tr -s ' \n' '  ' | grep -o -E '(0d )?0a' | sort | uniq -c | xargs)
    if on_windows; then
        [[ $size == 66 && $line_feeds == 4 && $returns == 4 && $line_ends == "4 0d 0a" ]]
    else
        [[ $size == 62 && $line_feeds == 4 && $returns == 0 && $line_ends == "4 0a" ]]
    fi || {
        echo "printed $size bytes, $line_feeds line feeds, $returns carriage returns; line ends: $line_ends"
        return 1
    }
    [[ $(tail -c 1 "$out" | od -A n -t x1 | xargs) == 0a ]] || {
        echo "the last byte is no line feed"
        return 1
    }
}

@test "fifty runs at once all print the same banner" {
    local i pids=()
    for i in {1..50}; do
        banner >"$BATS_TEST_TMPDIR/out.$i" 2>"$BATS_TEST_TMPDIR/err.$i" &
        pids+=($!)
    done
    # Every run is waited for before any is judged: the judge starts processes of its own,
    # one of which could take the number of a run that ended, which wait then no longer knows.
    local statuses=()
    for i in {1..50}; do
        statuses[i]=0
        wait "${pids[i - 1]}" || statuses[i]=$?
    done
    for i in {1..50}; do
        status=${statuses[i]}
        assert_behaviour "fifty runs at once" "$BATS_TEST_TMPDIR/out.$i" "$expected" "$BATS_TEST_TMPDIR/err.$i" || {
            echo "run $i"
            return 1
        }
    done
}

# The behaviour table's case of standard output sent to a "file" or a "pipe".
behaviour_of_destination() {
    case $1 in
    file) echo "the banner" ;;
    pipe) echo "a pipe" ;;
    esac
}

# Runs the program under strace, following an emulator's threads, with standard output
# sent to a "file" or a "pipe"; leaves in $trace every system call of the run, one a line.
# Options for strace may follow.
traced_banner() {
    local traces=$BATS_TEST_TMPDIR/traces-$1
    mkdir "$traces"
    local command=(strace -qq -ff "${@:2}" -o "$traces/trace" "${emulator[@]}" "$BANNER_EXE")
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
        skip "wine writes for the program through a descriptor of its own, which a trace cannot tell from wine's others; the next case reads that write by its bytes"
    fi
    require_tool strace

    local destination writes opens_for_writing network
    for destination in file pipe; do
        traced_banner "$destination"
        assert_behaviour "$(behaviour_of_destination "$destination")" || {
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

# Prints, from the trace, the data of each write that carries the banner or a piece of it,
# two bytes or more, in hex: wine's own writes, to its server and its files, carry none.
banner_writes() {
    local whole
    whole=$(od -A n -v -t x1 "$expected" | tr -d ' \n')
    sed -n -E 's/^(write|pwrite64)\([0-9]+, "((\\x[0-9a-f]{2})*)"(\.\.\.)?, .*/\2/p' "$trace" | tr -d '\\x' |
        awk -v whole="$whole" 'length($0) >= 4 && (i = index(whole, $0)) % 2 == 1 { print }'
}

@test "under wine too, the whole banner leaves in one write, to a file and to a pipe" {
    on_windows || skip "for the Windows build: the case above counts every write of the others"
    require_tool strace
    local destination writes whole
    whole=$(od -A n -v -t x1 "$expected" | tr -d ' \n')
    for destination in file pipe; do
        traced_banner "$destination" -e trace=write,writev,pwrite64,pwritev,pwritev2 -xx -s 4096
        assert_behaviour "$(behaviour_of_destination "$destination")" || {
            echo "with standard output to a $destination"
            return 1
        }
        writes=$(banner_writes)
        [[ $writes == "$whole" ]] || {
            echo "to a $destination, expected one write of the whole banner, $whole; the writes of its bytes were:"
            echo "${writes:-(none)}"
            return 1
        }
    done
}
