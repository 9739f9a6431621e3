#!/usr/bin/env bats
# The environment is never read.

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"

# Runs the program under `env` with the given options and assignments, as the behaviour
# table's case given first.
ignores_environment() {
    local case=$1
    shift
    status=0
    env "$@" "${emulator[@]}" "$BANNER_EXE" >"$out" 2>"$err" || status=$?
    if ! assert_behaviour "$case"; then
        echo "with env$(printf ' %q' "$@")"
        return 1
    fi
}

@test "an empty environment changes nothing" {
    # An emulator keeps the settings it needs to start; the program is given no others.
    local name emulator_settings=()
    for name in ${BANNER_EMULATOR_ENV-}; do
        emulator_settings+=("$name=${!name}")
    done
    # wine's font library writes its cache below XDG_CACHE_HOME or HOME, and where it finds
    # neither writable (a normal user's, once they are gone) says so on standard error; and
    # without HOME, wine takes the login's home, where its first run in a new prefix writes
    # the prefix's menus.
    if [[ -n ${BANNER_EMULATOR_ENV-} ]]; then
        mkdir -p "$BATS_TEST_TMPDIR/home"
        emulator_settings+=("XDG_CACHE_HOME=$BATS_TEST_TMPDIR/cache" "HOME=$BATS_TEST_TMPDIR/home")
    fi
    ignores_environment "an empty environment" -i "${emulator_settings[@]}"
}

@test "locales, installed or not, change nothing" {
    ignores_environment "any locale" LC_ALL=C
    ignores_environment "any locale" LC_ALL=C.UTF-8 LANG=C.UTF-8
    ignores_environment "any locale" LC_ALL=xx_YY.UTF-8 LANG=xx_YY.UTF-8
    ignores_environment "any locale" LANG=tr_TR.ISO-8859-9 LC_CTYPE=ja_JP.eucJP
}

@test "a huge environment variable changes nothing" {
    local huge
    huge=$(head -c 100000 /dev/zero | tr '\0' x)
    ignores_environment "a huge environment variable" "HUGE=$huge"
}
