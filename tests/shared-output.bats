#!/usr/bin/env bats
# Runs that write into one file or one pipe at the same time each leave their banner
# whole: the banner leaves in one write, which neither a pipe nor a file opened for
# appending splits, so banners never interleave.

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"

# How many runs a case starts, and how many of them at once. On Linux a banner sent in two
# writes is torn in every round of these, on two cores as on many, natively and under qemu,
# where a run costs more but tears in fewer runs. Under wine, whose start-up spreads the
# runs out, a split banner tears only now and then even in many more runs: there the case
# holds the build to the same result at a cost of a few seconds.
runs_for_this_build() {
    if on_windows; then
        echo 100 8
    elif emulated; then
        echo 300 16
    else
        echo 3000 48
    fi
}

# Starts the runs as a job runner would, each by a shell of its own, all writing to
# "file" (each opening $shared for appending, as `>>` does) or to "pipe" (one pipe, read
# into $shared); leaves in $status xargs's exit status, 0 when every run succeeded. Each
# run is given its number as an argument, which it ignores; a run that fails says so, and
# how it ended, on standard error.
run_many_at_once() {
    local destination=$1 runs at_once
    read -r runs at_once < <(runs_for_this_build)
    expected_runs=$runs
    shared=$BATS_TEST_TMPDIR/shared
    status=0
    # shellcheck disable=SC2016  # expanded by the shell of each run
    case $destination in
    file)
        seq "$runs" | xargs -P "$at_once" -n 1 sh -c \
            '"$@" >>"$0" || { echo "a run ended with status $?" >&2; exit 1; }' "$shared" \
            "${emulator[@]}" "$BANNER_EXE" 2>"$err" || status=$?
        ;;
    pipe)
        seq "$runs" | xargs -P "$at_once" -n 1 sh -c \
            '"$@" || { echo "a run ended with status $?" >&2; exit 1; }' sh \
            "${emulator[@]}" "$BANNER_EXE" 2>"$err" | cat >"$shared"
        status=${PIPESTATUS[1]}
        ;;
    esac
}

# Shows what the runs wrote to standard error, which says why a run failed.
show_errors() {
    if [[ -s $err ]]; then
        echo "their standard error began:"
        head -n 20 "$err"
    fi
}

# Prints the expected banner the given number of times.
banners() {
    awk -v times="$1" '{ line[NR] = $0 }
        END { for (i = 0; i < times; i++) for (j = 1; j <= NR; j++) print line[j] }' "$expected"
}

@test "many runs at once into one file or one pipe leave exactly one whole banner each" {
    local destination all=$BATS_TEST_TMPDIR/all-banners
    for destination in file pipe; do
        run_many_at_once "$destination"
        banners "$expected_runs" >"$all"
        if ! assert_behaviour "many runs into one file or one pipe" "$shared" "$all"; then
            echo "$expected_runs runs into one $destination did not leave $expected_runs whole banners"
            show_errors
            return 1
        fi
        rm "$shared"
    done
}
