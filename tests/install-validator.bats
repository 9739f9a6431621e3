#!/usr/bin/env bats
# tests/install-validator installs the SBOM validator into a cache of its own, or fails,
# saying why, and leaves no folder that a later run would take for the validator: where
# npm is missing, fails, or says it succeeded having installed nothing.

bats_require_minimum_version 1.5.0

# shellcheck source=tests/path_helper.bash
source "$BATS_TEST_DIRNAME/path_helper.bash"

setup() {
    export XDG_CACHE_HOME=$BATS_TEST_TMPDIR/cache
    tools=$BATS_TEST_TMPDIR/tools
}

# Puts an npm on the PATH that answers --version as npm does and otherwise prints the given
# text and exits with the given status, having installed nothing.
fake_npm() {
    commands_except "$tools" npm
    # shellcheck disable=SC2016  # the fake's own code
    printf '#!/bin/sh\n[ "$1" = --version ] && { echo 9.2.0; exit 0; }\necho "%s"\nexit %s\n' "$1" "$2" \
        >"$tools/npm"
    chmod +x "$tools/npm"
}

@test "an npm that installs nothing, or fails, or is missing, leaves no validator in the cache" {
    local case text status message
    for case in "installed nothing|0|node finds its packages not all there" \
        "out of space|1|npm ci could not install the SBOM validator" \
        "missing||npm is not installed"; do
        IFS='|' read -r text status message <<<"$case"
        rm -rf "$XDG_CACHE_HOME" "$tools"
        if [[ -n $status ]]; then
            fake_npm "$text" "$status"
        else
            commands_except "$tools" npm
        fi
        PATH=$tools run --separate-stderr "$BATS_TEST_DIRNAME/install-validator"
        # shellcheck disable=SC2154  # stderr is set by bats' run
        [[ $status -ne 0 && $stderr == *"$message"* ]] || {
            echo "npm $text: status $status, said: $output $stderr"
            return 1
        }
        if [[ -n $(find "$XDG_CACHE_HOME" -mindepth 2 -maxdepth 2 -type d 2>/dev/null) ]]; then
            echo "npm $text: the cache holds"
            find "$XDG_CACHE_HOME"
            return 1
        fi
        # A later run takes nothing for the validator either.
        [[ ! -e $("$BATS_TEST_DIRNAME/install-validator" --folder)/installed ]]
    done
}
