#!/usr/bin/env bats
# The behaviour suite's own judges (banner_helper.bash) on stand-ins: assert_banner,
# given the expected banner of each platform as the suite's setup makes it, rejects each
# output of the hostile table below and accepts the banner itself; assert_behaviour
# rejects a run that ends, writes or leaves otherwise than the behaviour table says.

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"

# Each row: the platform, what the output is, and a shell command whose standard output
# it is, with $banner the banner's file, as the Linux builds print it.
# shellcheck disable=SC2016  # the commands expand $banner when they run
stand_ins=(
    'linux   | the banner twice                   | cat "$banner" "$banner"'
    'linux   | the banner and a NUL byte          | cat "$banner"; printf "\0"'
    'linux   | the banner and a line more         | cat "$banner"; echo Thanks.'
    'linux   | the banner less its last line feed | head -c -1 "$banner"'
    'linux   | the banner with CR LF line ends    | sed "s/\$/\r/" "$banner"'
    'linux   | the banner less its last line      | head -n 3 "$banner"'
    'linux   | the banner with one letter changed | sed "s/ZVQ/ZVO/" "$banner"'
    'linux   | nothing                            | :'
    'windows | the banner twice                   | sed "s/\$/\r/" "$banner" "$banner"'
    'windows | the banner and a NUL byte          | sed "s/\$/\r/" "$banner"; printf "\0"'
    'windows | the banner less its last line feed | sed "s/\$/\r/" "$banner" | head -c -1'
    'windows | the banner with LF line ends       | cat "$banner"'
    'windows | the banner with CR CR LF line ends | sed "s/\$/\r\r/" "$banner"'
    'windows | the banner with its last CR LF an LF | sed "s/\$/\r/" "$banner" | head -c -2; echo'
)

# Runs the suite's setup as for the given platform, in a folder of its own, then the
# given command, in a subshell, and passes on its status; fails with 2, saying so, where
# the setup failed.
as_platform() {
    local platform=$1 folder
    shift
    folder=$(mktemp -d "$BATS_TEST_TMPDIR/$platform.XXXXXX")
    (
        BANNER_PLATFORM=$platform BATS_TEST_TMPDIR=$folder setup >/dev/null || {
            echo "the suite's setup failed for $platform"
            exit 2
        }
        "$@" >/dev/null 2>&1
    )
}

@test "assert_banner rejects each stand-in of the hostile table, and accepts the banner" {
    local row platform what command candidate verdict n=0 failed=0
    # The controls: the banner as each platform prints it.
    # shellcheck disable=SC2016  # as the table's
    for row in 'linux | the banner | cat "$banner"' 'windows | the banner | sed "s/\$/\r/" "$banner"' \
        "${stand_ins[@]}"; do
        IFS='|' read -r platform what command <<<"$row"
        platform=${platform// /} what=${what% } what=${what# } n=$((n + 1))
        candidate=$BATS_TEST_TMPDIR/candidate-$n
        banner=$BATS_TEST_DIRNAME/fixtures/banner.txt bash -c "$command" >"$candidate"
        verdict=0
        as_platform "$platform" assert_banner "$candidate" || verdict=$?
        if ((verdict > 1)); then
            failed=1
        elif ((n <= 2 && verdict != 0)); then
            echo "on $platform, assert_banner rejected $what"
            failed=1
        elif ((n > 2 && verdict == 0)); then
            echo "on $platform, assert_banner accepted $what"
            failed=1
        fi
    done
    ((failed == 0))
}

# Each row: what the run did otherwise than the behaviour table's case "the banner", and
# the bash code that makes it so, after a run as the table says.
# shellcheck disable=SC2016  # expanded when each row runs
wrong_runs=(
    'it exited 1                        | status=1'
    'it exited 141, as by SIGPIPE       | status=141'
    'it wrote to standard error         | echo warning >"$err"'
    'it wrote a NUL to standard error   | printf "\0" >"$err"'
    'it left a file in its folder       | : >"$workdir/left"'
    'it wrote the banner twice          | cat "$expected" >>"$out"'
)

@test "assert_behaviour rejects a run that ends, writes or leaves otherwise than its case, and accepts one that does not" {
    local row what code failed=0
    run_as_table() {
        status=0
        cat "$expected" >"$out"
        : >"$err"
    }
    run_as_table
    assert_behaviour "the banner" || {
        echo "assert_behaviour rejected the run that the table describes"
        failed=1
    }
    for row in "${wrong_runs[@]}"; do
        IFS='|' read -r what code <<<"$row"
        what=${what%"${what##*[! ]}"}
        run_as_table
        eval "$code"
        if assert_behaviour "the banner" >/dev/null; then
            echo "assert_behaviour accepted a run where $what"
            failed=1
        fi
        rm -f "$workdir/left"
    done
    # A case the table does not hold is no pass either.
    run_as_table
    if assert_behaviour "a case of no table" 2>/dev/null; then
        echo "assert_behaviour accepted a case the table does not hold"
        failed=1
    fi
    ((failed == 0))
}
