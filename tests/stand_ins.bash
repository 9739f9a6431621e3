# shellcheck shell=bash
# The one table of stand-ins for the judges of a run, tests/fixtures/stand-ins.

# Sets the array stand_ins to the stand-ins that the given judge (boot, bench) must fail,
# each "what|exit status|writes"; fails where the table cannot be read or has none for it.
read_stand_ins() {
    local judge=$1 rows what exit_status writes judges
    rows=$("$BATS_TEST_DIRNAME/../scripts/read-table" "$BATS_TEST_DIRNAME/fixtures/stand-ins" "" \
        what "exit status" writes judges) || return
    stand_ins=()
    while IFS='|' read -r what exit_status writes judges; do
        # A judge's name mistyped would leave that judge without the row.
        if [[ -z $judges ]] || tr -s ' ' '\n' <<<"$judges" | grep -qvx -e boot -e bench; then
            echo "tests/fixtures/stand-ins: the stand-in that $what names judges other than boot and bench: $judges"
            return 1
        fi
        [[ " $judges " != *" $judge "* ]] || stand_ins+=("$what|$exit_status|$writes")
    done <<<"$rows"
    ((${#stand_ins[@]} > 0)) || {
        echo "tests/fixtures/stand-ins has no stand-in for the judge $judge"
        return 1
    }
}
