#!/usr/bin/env bats
# tests/run-suite, which CTest runs every suite with, keeps what the caller set from
# changing what the tests do: run from a git hook of another repository (git sets GIT_DIR
# for its hooks), with that repository's index and settings, a CDPATH and a umask of the
# caller's, a suite that makes a repository of its own passes and leaves the caller's as
# it was; and what a suite writes below HOME goes to a home of its own, not the caller's.

bats_require_minimum_version 1.5.0

setup() {
    caller=$BATS_TEST_TMPDIR/caller
    git init -q "$caller"
    git -C "$caller" -c user.name=caller -c user.email=c@example.org commit -q --allow-empty -m "the caller's"
    # A suite that does with git, cd and files what the release tests do.
    suite=$BATS_TEST_TMPDIR/suite.bats
    # (Its first line is written apart, where bats does not take it for a case of its own.)
    printf '@test "%s" {\n' "a repository of the suite's own, a folder by its name and a file of mode 644" >"$suite"
    cat >>"$suite" <<'EOF'
    cd "$BATS_TEST_TMPDIR"
    mkdir project
    cd project
    git init -q -b main
    echo content >file
    [[ $(stat -c %a file) == 644 ]]
    git add -A
    git -c user.name=packager -c user.email=p@example.org commit -q --allow-empty -m "the suite's"
    git branch older
    [[ $(git rev-parse --show-toplevel) == "$BATS_TEST_TMPDIR/project" ]]
    [[ $(git log --format=%s) == "the suite's" ]]
}
EOF
    # The folder CDPATH would have cd go to instead of the suite's own.
    mkdir -p "$BATS_TEST_TMPDIR/elsewhere/project"
    # A home whose git settings sign every commit, with a key there is not.
    mkdir -p "$BATS_TEST_TMPDIR/home"
    printf '[commit]\n\tgpgSign = true\n' >"$BATS_TEST_TMPDIR/home/.gitconfig"
}

# Prints what the caller's repository holds: its refs, objects, index and configuration.
caller_state() {
    git -C "$caller" for-each-ref --format='%(refname) %(objectname)'
    git -C "$caller" count-objects -v | grep -E '^(count|in-pack)'
    sha256sum "$caller/.git/index" "$caller/.git/config" 2>&1
}

# Each setting of the caller's, and what it does to the suite run bare: changes the
# caller's repository, or fails the suite.
settings='
git_hook   changes
git_config fails
git_global fails
cdpath     fails
umask      fails
'
setting_git_hook() { echo GIT_DIR="$caller/.git" GIT_WORK_TREE="$caller" GIT_INDEX_FILE="$caller/.git/index"; }
setting_git_config() { echo GIT_CONFIG_COUNT=1 GIT_CONFIG_KEY_0=commit.gpgsign GIT_CONFIG_VALUE_0=true; }
setting_git_global() { echo HOME="$BATS_TEST_TMPDIR/home"; }
setting_cdpath() { echo CDPATH="$BATS_TEST_TMPDIR/elsewhere"; }
setting_umask() { echo SUITE_UMASK=077; }

# Runs the suite with the given command before bats (none: bare), in the given setting
# (and none of this suite's own bats, nor the git settings run-suite gave it), and says
# how it ended in $status and $output.
run_in_setting() {
    local setting
    read -ra setting <<<"$("setting_$1")"
    shift
    # shellcheck disable=SC2016  # the code of the shell that starts the suite
    run env -u GIT_CONFIG_GLOBAL -u GIT_CONFIG_NOSYSTEM "${setting[@]}" bash -c 'for variable in $(compgen -e BATS_); do unset "$variable"; done
        umask "${SUITE_UMASK:-022}" && exec "$@"' - "$@" bats "$suite"
}

@test "in each setting of a caller's, run bare the suite fails or changes the caller's repository; run by run-suite it passes, and leaves it as it was" {
    local name effect before
    while read -r name effect; do
        [[ -n $name ]] || continue
        before=$(caller_state)
        run_in_setting "$name"
        if [[ $effect == changes ]]; then
            [[ $(caller_state) != "$before" ]] || {
                echo "$name: run bare, the suite (status $status) left the caller's repository as it was"
                return 1
            }
            git -C "$caller" reset -q --hard && before=$(caller_state)
        else
            ((status != 0)) || {
                echo "$name: run bare, the suite passed"
                return 1
            }
        fi
        run_in_setting "$name" "$BATS_TEST_DIRNAME/run-suite"
        [[ $status -eq 0 && $(caller_state) == "$before" ]] || {
            echo "$name: run by run-suite, the suite ended with status $status: $output"
            diff <(echo "$before") <(caller_state)
            return 1
        }
    done <<<"$settings"
}

@test "run in every setting at once by run-suite, the suite passes and leaves the caller's repository as it was" {
    local before setting
    before=$(caller_state)
    read -ra setting <<<"$(setting_git_hook) $(setting_git_config) $(setting_git_global) $(setting_cdpath) $(setting_umask)"
    # shellcheck disable=SC2016  # the code of the shell that starts the suite
    run env -u GIT_CONFIG_GLOBAL -u GIT_CONFIG_NOSYSTEM "${setting[@]}" bash -c 'for variable in $(compgen -e BATS_); do unset "$variable"; done
        umask "$SUITE_UMASK" && exec "$@"' - "$BATS_TEST_DIRNAME/run-suite" bats "$suite"
    [[ $status -eq 0 && $(caller_state) == "$before" ]] || {
        echo "the suite ended with status $status: $output"
        diff <(echo "$before") <(caller_state)
        return 1
    }
}

# Runs a suite that keeps state below HOME, as rpmlint and gpg do, by the given command
# before bats (none: bare), with HOME the folder $home and XDG_CACHE_HOME $2 (none: unset);
# the suite writes in $report the HOME and the cache it had.
run_keeping_state() {
    local wrapper=$1 cache=${2-} home_suite=$BATS_TEST_TMPDIR/home.bats settings=()
    printf '@test "%s" {\n' "state kept below HOME" >"$home_suite"
    cat >>"$home_suite" <<'EOF_SUITE'
    mkdir -p "$HOME/.config/enchant"
    touch "$HOME/.rpmdb"
    printf '%s\n' "$HOME" "${XDG_CACHE_HOME-}" >"$SUITE_REPORT"
}
EOF_SUITE
    [[ -z $cache ]] || settings+=("XDG_CACHE_HOME=$cache")
    # shellcheck disable=SC2016  # the code of the shell that starts the suite
    run env -u XDG_CACHE_HOME HOME="$home" SUITE_REPORT="$report" "${settings[@]}" \
        bash -c 'for variable in $(compgen -e BATS_); do unset "$variable"; done
        exec "$@"' - ${wrapper:+"$wrapper"} bats "$home_suite"
}

@test "run by run-suite, a suite keeps what it writes below HOME in a home of its own, gone after it, and has the caller's cache" {
    local home=$BATS_TEST_TMPDIR/caller-home report=$BATS_TEST_TMPDIR/report case cache expected
    local suite_home suite_cache
    mkdir -p "$home"
    # The judge below, shown a suite run bare, which leaves its state in the caller's HOME.
    run_keeping_state ""
    [[ $status -eq 0 && -e $home/.rpmdb ]]
    rm -rf "$home" && mkdir -p "$home"
    # Each case: the caller's XDG_CACHE_HOME (empty: unset), and the cache the suite has.
    for case in "|$home/.cache" "$BATS_TEST_TMPDIR/elsewhere-cache|$BATS_TEST_TMPDIR/elsewhere-cache"; do
        IFS='|' read -r cache expected <<<"$case"
        run_keeping_state "$BATS_TEST_DIRNAME/run-suite" "$cache"
        { read -r suite_home && read -r suite_cache; } <"$report"
        [[ $status -eq 0 && -z $(ls -A "$home") && $suite_home != "$home" && ! -e $suite_home &&
            $suite_cache == "$expected" ]] || {
            echo "caller's cache ${cache:-unset}: status $status, the suite's HOME $suite_home" \
                "(still there: $([[ -e $suite_home ]] && echo yes || echo no)), its cache $suite_cache;" \
                "the caller's HOME holds: $(ls -A "$home")"
            return 1
        }
    done
}
