#!/usr/bin/env bats
# The benchmark's timing path, on a fake machine (fake_machine.bash) whose hyperfine and
# valgrind give figures the test chooses and whose cmake "builds" the static build as this
# build's executable: the benchmark times the static build against the two-syscall
# program and /bin/true, reports the median ratios of its rounds and checks them against
# their budgets. Its real timing is bench/run-benchmarks' own; this is its logic, in
# seconds.

bats_require_minimum_version 1.5.0

# shellcheck source=tests/fake_machine.bash
source "$BATS_TEST_DIRNAME/fake_machine.bash"
# shellcheck source=tests/record.bash
source "$BATS_TEST_DIRNAME/record.bash"

# The one build the benchmark measures, and its tools.
table='[builds]
# build | kind   | emulator | to build | to test
static  | static |          |          |

[tools]
# command   | package   | needed to | users
c++         | g++       | test      | bench
strace      | strace    | test      | bench
jq          | jq        | test      | bench
hyperfine   | hyperfine | test      | bench
valgrind    | valgrind  | test      | bench'

# shellcheck disable=SC2016  # the fakes' code, expanded when they run
setup() {
    export LC_ALL=C TMPDIR=$BATS_TEST_TMPDIR
    mkdir -p "$BATS_TEST_TMPDIR/tree/bench" "$BATS_TEST_TMPDIR/tree/tests/fixtures"
    make_fake_machine "$table" bench/run-benchmarks bench/two_syscalls.cpp scripts/build-table.bash \
        scripts/read-table tests/fixtures/banner.txt
    export FAKE_PROGRAM=$BANNER_EXE
    # cmake builds the static build as the executable under test.
    fake_command cmake '
        [[ $1 == --build ]] || exit 0
        mkdir -p build/static/src && cp "$FAKE_PROGRAM" build/static/src/credit-banner'
    # hyperfine writes, for each command, the median that $FAKE_MEDIANS gives it, in
    # microseconds, by the name of its program: "credit-banner=120 two-syscalls=100 ...";
    # a median ending in "+" grows by one each time hyperfine is run.
    fake_command hyperfine '
        runs=$(cat "$fake/hyperfine-runs" 2>/dev/null || echo 0)
        runs=$((runs + 1))
        echo "$runs" >"$fake/hyperfine-runs"
        json="" commands=()
        while (($# > 0)); do
            case $1 in
            --export-json) json=$2; shift 2 ;;
            --warmup | --min-runs | --max-runs) shift 2 ;;
            -*) shift ;;
            *) commands+=("$1"); shift ;;
            esac
        done
        for command in "${commands[@]}"; do
            read -r program _ <<<"$command"
            program=${program##*/}
            for pair in $FAKE_MEDIANS; do
                [[ ${pair%%=*} == "$program" ]] || continue
                median=${pair#*=}
                [[ $median != *+ ]] || median=$((${median%+} + runs))
                echo "$median"
            done
        done | jq -s "{results: map({median: (. / 1e6)})}" >"$json"'
    fake_command valgrind 'echo "==1== Collected : 1200" >&2'
}

# Runs the benchmark with the given medians, in microseconds, by program.
bench_with() {
    run env FAKE_MEDIANS="$1" PATH="$(fake_path)" "$tree/bench/run-benchmarks"
    echo "$output"
}

@test "the benchmark times the static build against the two-syscall program and /bin/true, and passes within its budget" {
    bench_with "credit-banner=120 two-syscalls=100 true=300 cat=200"
    ((status == 0))
    grep -qE '^static +120\.0 +1\.20 ' <<<"$output"
    grep -qE '^two-syscalls +100\.0 +1\.00 ' <<<"$output"
    grep -qx "static over 15 alternating rounds: median 1.2000 x the two-syscall program's, 0.4000 x /bin/true's" <<<"$output"
    grep -qx "ok: static: median 1.2000 x the two-syscall program's, at most 1.3" <<<"$output"
    grep -qx "ok: static: median 0.4000 x /bin/true's, at most 0.5" <<<"$output"
    grep -qx "ok: static: 1200 instructions, at most 5000" <<<"$output"
    grep -qx "ok: static: 1 writes, exactly 1" <<<"$output"
}

@test "the benchmark fails a static build over either wall-time budget" {
    local medians
    for medians in "credit-banner=140 two-syscalls=100 true=300 cat=200" \
        "credit-banner=120 two-syscalls=100 true=200 cat=200"; do
        bench_with "$medians"
        ((status == 1))
        grep -q '^OVER BUDGET: static: median ' <<<"$output"
    done
    [[ $output == *"OVER BUDGET: static: median 0.6000 x /bin/true's, at most 0.5"* ]]
    bench_with "credit-banner=140 two-syscalls=100 true=300 cat=200"
    [[ $output == *"OVER BUDGET: static: median 1.4000 x the two-syscall program's, at most 1.3"* ]]
}

@test "the benchmark checks the median of its rounds' ratios, each round's figures taken in the order it ran them" {
    # The table's four timings are hyperfine's runs 1 to 4, the 15 rounds its runs 5 to 19:
    # the static build's median grows from 105 to 119, its ratios from 1.05 to 1.19.
    bench_with "credit-banner=100+ two-syscalls=100 true=300 cat=200"
    ((status == 0))
    grep -qx "static over 15 alternating rounds: median 1.1200 x the two-syscall program's, 0.3733 x /bin/true's" <<<"$output"
}
