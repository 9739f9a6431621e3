#!/usr/bin/env bats
# The README's first command, run as written in a copy of the source tree on a machine
# that has what building needs: it prints exactly the banner, and installs nothing.

bats_require_minimum_version 1.5.0

# shellcheck source=tests/record.bash
source "$BATS_TEST_DIRNAME/record.bash"

@test "the README's first command prints exactly the banner, and installs nothing where nothing is missing" {
    local tree=$BATS_TEST_TMPDIR/tree fake=$BATS_TEST_TMPDIR/fake command
    git -C "$BANNER_SOURCE_DIR" rev-parse --git-dir >/dev/null 2>&1 ||
        skip "the source tree is no git checkout, whose tracked files the test copies"
    # The files git tracks, with their modes, as a clone has them.
    mkdir "$tree"
    (cd "$BANNER_SOURCE_DIR" && git ls-files -z | tar --null --files-from=- -cf -) | tar -xf - -C "$tree"
    # The first line of the README's first block of commands.
    command=$(awk '/^```sh$/ { getline; print; exit }' "$tree/README.md")
    [[ $command == scripts/banner ]] || {
        echo "the README's first command is not the one this test knows: $command"
        return 1
    }
    # apt-get and sudo only say that they were called.
    mkdir "$fake"
    # shellcheck disable=SC2016  # the fake's code
    printf '#!/usr/bin/env bash\necho "$0 $*" >>%q\nexit 1\n' "$BATS_TEST_TMPDIR/calls" | tee "$fake/apt-get" >"$fake/sudo"
    chmod +x "$fake/apt-get" "$fake/sudo"

    cd "$tree"
    PATH=$fake:$PATH run --separate-stderr bash -c "$command" </dev/null
    [[ $status -eq 0 && -z $stderr ]] || {
        echo "$command: exit status $status: $stderr"
        return 1
    }
    diff "$BATS_TEST_DIRNAME/fixtures/banner.txt" <(printf '%s\n' "$output")
    [[ ! -e $BATS_TEST_TMPDIR/calls ]] || {
        echo "it installed:"
        cat "$BATS_TEST_TMPDIR/calls"
        return 1
    }
}
