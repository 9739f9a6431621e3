#!/usr/bin/env bats
# .ci/run ends with one line that adds up what its steps passed, failed and skipped, and
# fails on any failure: a step that failed having counted none counts as one failure.
# The steps here are stand-ins, each printing the lines and exiting with the status a
# case gives it.

bats_require_minimum_version 1.5.0

setup() {
    [[ -f $BATS_TEST_DIRNAME/../.ci/run ]] || skip "this tree has no .ci/run: a source release leaves CI out"
    tree=$BATS_TEST_TMPDIR/tree
    mkdir -p "$tree/.ci" "$tree/scripts"
    cp "$BATS_TEST_DIRNAME/../.ci/run" "$tree/.ci/run"
    local step name
    for step in test-all-builds rehearse-release lint distcheck check-reproducible; do
        # Prints $FAKE_<STEP>_SAYS and exits with $FAKE_<STEP>_STATUS (0 by default).
        name=${step//-/_}
        # shellcheck disable=SC2016  # the stand-in's code
        printf '#!/usr/bin/env bash\nsays=FAKE_%s_SAYS status=FAKE_%s_STATUS\nprintf "%%b" "${!says-}"\nexit "${!status:-0}"\n' \
            "${name^^}" "${name^^}" >"$tree/scripts/$step"
        chmod +x "$tree/scripts/$step"
    done
}

@test "the closing line adds up the steps' counts, and the status says whether any failed" {
    # what test-all-builds says and its status | what rehearse-release says and its status |
    # lint's status | distcheck's status | what check-reproducible says and its status | the
    # closing line | .ci/run's status
    local cases=(
        'Builds: 9 passed, 0 failed, 0 skipped\n|0|Rehearsal: 1 passed, 0 failed, 0 skipped\n|0|0|0|Reproducible: 9 passed, 0 failed, 0 skipped\n|0|21 passed, 0 failed, 0 skipped|0'
        'Builds: 8 passed, 0 failed, 1 skipped\n|0|Rehearsal: 0 passed, 0 failed, 1 skipped\n|0|0|0|Reproducible: 8 passed, 0 failed, 1 skipped\n|0|18 passed, 0 failed, 3 skipped|0'
        'Builds: 7 passed, 1 failed, 1 skipped\n|1|Rehearsal: 0 passed, 0 failed, 1 skipped\n|1|0|0|Reproducible: 9 passed, 0 failed, 0 skipped\n|0|18 passed, 2 failed, 2 skipped|1'
        'Builds: 9 passed, 0 failed, 0 skipped\n|0|FAILED rehearsal: the README verification failed\nRehearsal: 0 passed, 1 failed, 0 skipped\n|1|0|0|Reproducible: 9 passed, 0 failed, 0 skipped\n|0|20 passed, 1 failed, 0 skipped|1'
        'Builds: 9 passed, 0 failed, 0 skipped\n|0|Rehearsal: 1 passed, 0 failed, 0 skipped\n|0|1|0|Reproducible: 9 passed, 0 failed, 0 skipped\n|0|20 passed, 1 failed, 0 skipped|1'
        'Builds: 9 passed, 0 failed, 0 skipped\n|0|Rehearsal: 1 passed, 0 failed, 0 skipped\n|0|0|1|Reproducible: 9 passed, 0 failed, 0 skipped\n|0|20 passed, 1 failed, 0 skipped|1'
        'Builds: 1 passed, 0 failed, 8 skipped\n|1|Rehearsal: 0 passed, 0 failed, 1 skipped\n|1|0|0|Reproducible: 0 passed, 2 failed, 7 skipped\n|1|3 passed, 4 failed, 16 skipped|1'
        '|1||0|0|0||1|3 passed, 2 failed, 0 skipped|1'
        'Builds: 1 passed, 0 failed, 0 skipped\nBuilds: 3 passed, 0 failed, 0 skipped\n|0|Rehearsal: 1 passed, 0 failed, 0 skipped\n|0|0|0||0|7 passed, 0 failed, 0 skipped|0'
    )
    local row tab_says tab_status rehearse_says rehearse_status lint_status distcheck_status repro_says repro_status closing expected
    for row in "${cases[@]}"; do
        IFS='|' read -r tab_says tab_status rehearse_says rehearse_status lint_status distcheck_status repro_says repro_status closing expected <<<"$row"
        FAKE_TEST_ALL_BUILDS_SAYS=$tab_says FAKE_TEST_ALL_BUILDS_STATUS=$tab_status \
            FAKE_REHEARSE_RELEASE_SAYS=$rehearse_says FAKE_REHEARSE_RELEASE_STATUS=$rehearse_status \
            FAKE_LINT_STATUS=$lint_status FAKE_DISTCHECK_STATUS=$distcheck_status \
            FAKE_CHECK_REPRODUCIBLE_SAYS=$repro_says FAKE_CHECK_REPRODUCIBLE_STATUS=$repro_status \
            run bash "$tree/.ci/run" </dev/null
        echo "$row: $output"
        [[ $status == "$expected" && ${lines[-1]} == "$closing" ]]
    done
}

@test "a step that fails having counted no failure is named" {
    FAKE_LINT_STATUS=1 run bash "$tree/.ci/run" </dev/null
    echo "$output"
    ((status == 1))
    [[ $output == *"scripts/lint failed (exit status 1)"* ]]
}
