#!/usr/bin/env bats
# The benchmark checks what each program prints before it times it: the hostile table,
# tests/fixtures/stand-ins, holds stand-ins, each of which prints or ends otherwise than
# the banner program, and each must make its row, and the benchmark, fail; a control that
# prints the banner as the program does must pass. All rows are checked in one run of
# `bench/run-benchmarks --check-only`, each stand-in a row of its own, which builds the
# builds present as the benchmark does, so it is not run by CTest (bench-budget.bats, which
# CTest runs, tries the timing path on a fake machine). Run it with
# `bats tests/bench.bats`; it needs the benchmark's tools (builds.table's bench).

bats_require_minimum_version 1.5.0

# shellcheck source=tests/stand_ins.bash
source "$BATS_TEST_DIRNAME/stand_ins.bash"

setup() {
    export LC_ALL=C
    cd "$BATS_TEST_DIRNAME/.." || return
    # shellcheck source=scripts/build-table.bash
    source scripts/build-table.bash
    tools_installed bench
}

# Builds the stand-in $1, which exits with status $2 having written what the shell command
# $3 writes, on the same streams.
make_stand_in() {
    local executable=$1 exit_status=$2 command=$3 stream bytes=()
    banner=tests/fixtures/banner.txt bash -c "$command" >"$executable.1" 2>"$executable.2"
    for stream in 1 2; do
        bytes+=("$(od -A n -v -t x1 "$executable.$stream" | sed 's/ *\([0-9a-f][0-9a-f]\)/0x\1, /g')")
    done
    cat >"$executable.c" <<EOF
#include <unistd.h>

static const unsigned char out[] = {${bytes[0]} 0}, err[] = {${bytes[1]} 0};

static int write_all(int fd, const unsigned char *bytes, size_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, bytes, size);
        if (n <= 0)
            return -1;
        bytes += n;
        size -= (size_t)n;
    }
    return 0;
}

int main(void)
{
    if (write_all(1, out, sizeof out - 1) || write_all(2, err, sizeof err - 1))
        return 2;
    return $exit_status;
}
EOF
    c++ -x c -static -O2 -o "$executable" "$executable.c"
}

@test "the benchmark fails each stand-in of the hostile table, and passes a control that writes the banner" {
    read_stand_ins bench || return
    # shellcheck disable=SC2016  # as the table's
    local cases=('writes the banner and exits 0 (the control) | 0 | cat "$banner"' "${stand_ins[@]}")
    local case what exit_status command programs=() failed=0
    for case in "${!cases[@]}"; do
        IFS='|' read -r what exit_status command <<<"${cases[case]}"
        make_stand_in "$BATS_TEST_TMPDIR/stand-in-$case" "${exit_status// /}" "$command"
        programs+=("$BATS_TEST_TMPDIR/stand-in-$case")
    done
    run bench/run-benchmarks --check-only "${programs[@]}"
    if ((status == 0)); then
        echo "the benchmark passed with the stand-ins:"
        echo "$output"
        return 1
    fi
    for case in "${!cases[@]}"; do
        IFS='|' read -r what _ <<<"${cases[case]}"
        what=${what%"${what##*[! ]}"}
        if ((case == 0)) && [[ $output == *"${programs[case]} "*WRONG* ]]; then
            echo "the control, which $what, failed the benchmark's check"
            failed=1
        elif ((case > 0)) && [[ $output != *"${programs[case]} "*WRONG* ]]; then
            echo "a stand-in that $what passed the benchmark's check"
            failed=1
        fi
    done
    # The rows of the builds and the references still pass.
    if [[ $(grep -c ' WRONG: ' <<<"$output") != "$((${#cases[@]} - 1))" ]]; then
        echo "rows other than the stand-ins' failed the check"
        failed=1
    fi
    ((failed == 0)) || echo "$output"
    ((failed == 0))
}

@test "a wrong program's row is not timed, and the benchmark fails at the end" {
    [[ ${BENCH_FULL:-} == yes ]] || skip "times every build for minutes: set BENCH_FULL=yes"
    # shellcheck disable=SC2016  # as the table's
    make_stand_in "$BATS_TEST_TMPDIR/twice" 0 'cat "$banner" "$banner"'
    run bench/run-benchmarks "$BATS_TEST_TMPDIR/twice"
    echo "$output"
    ((status != 0))
    [[ $output == *"$BATS_TEST_TMPDIR/twice "*"not timed"* ]]
    [[ $output == *"WRONG: $BATS_TEST_TMPDIR/twice printed or ended otherwise than expected"* ]]
    # The others were timed.
    grep -q -E '^static +[0-9]' <<<"$output"
}
