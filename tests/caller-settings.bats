#!/usr/bin/env bats
# The scripts keep what their caller set from changing what they do: run from a git hook of
# another repository (git sets GIT_DIR for its hooks, and the hook's caller may set
# GIT_WORK_TREE and GIT_INDEX_FILE), with git ignore and attributes files under
# XDG_CONFIG_HOME, a CDPATH, a SHELL that is no shell and another locale, each script reads
# and writes its own repository alone, leaves the caller's as it was, and does what it does
# without them. The scripts that would go on to build everything are stopped at their first
# git or cmake, stand-ins first on PATH that write down which repository git would read
# there (those that run whole check that their tools are Debian's, which the stand-ins are
# not).

bats_require_minimum_version 1.5.0

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"

setup_file() {
    # Where the source tree is no git checkout (a source release, say), setup skips each case.
    [[ -e $BANNER_SOURCE_DIR/.git ]] || return 0
    require_tool git
    # The project: a repository of one commit holding the tracked files of the source tree,
    # and an untracked shell script with a finding, which lint must find.
    export project=$BATS_FILE_TMPDIR/project
    git init -q "$project"
    git -C "$BANNER_SOURCE_DIR" ls-files -z | (cd "$BANNER_SOURCE_DIR" && tar --null --files-from=- -cf -) |
        tar -xf - -C "$project"
    # test-all-builds installs the SBOM validator with npm before it starts a build: here
    # it is there already.
    printf '#!/bin/sh\n' >"$project/tests/install-validator"
    git -C "$project" add -A
    git -C "$project" -c user.name=releaser -c user.email=r@example.org commit -q -m "the tree under test"
    mkdir "$project/tools"
    # shellcheck disable=SC2016  # what the script holds
    printf '#!/bin/sh\necho Hello, $1\n' >"$project/tools/untracked.sh"
}

setup() {
    [[ -e $BANNER_SOURCE_DIR/.git ]] ||
        skip "the source tree is no git checkout (a source release itself, say): the scripts run in a clone"
    caller=$BATS_TEST_TMPDIR/caller
    git init -q "$caller"
    echo "the caller's" >"$caller/file"
    git -C "$caller" add file
    git -C "$caller" -c user.name=caller -c user.email=c@example.org commit -q -m "the caller's"
    # git's files of the caller's settings: ignore every shell script (the one under
    # XDG_CONFIG_HOME), export nothing (the one the user's settings name).
    mkdir -p "$BATS_TEST_TMPDIR/config/git" "$BATS_TEST_TMPDIR/home"
    echo '*.sh' >"$BATS_TEST_TMPDIR/config/git/ignore"
    echo '* export-ignore' >"$BATS_TEST_TMPDIR/home/attributes"
    printf '[core]\n\tattributesFile = %s\n' "$BATS_TEST_TMPDIR/home/attributes" >"$BATS_TEST_TMPDIR/home/.gitconfig"
    # Where CDPATH would have "cd scripts/.." go instead of the project.
    mkdir -p "$BATS_TEST_TMPDIR/elsewhere/scripts"
    # The stand-ins write, for each call, the program, the folder it ran in and the
    # repository git would read there, given what it was given; then run the real one, or
    # stop the script where $STAND_IN_STOP is set.
    stand_ins=$BATS_TEST_TMPDIR/stand-ins calls=$BATS_TEST_TMPDIR/calls
    mkdir "$stand_ins"
    : >"$calls"
    local program real
    for program in git cmake; do
        real=$(command -v "$program") || skip "$program is not installed"
        # shellcheck disable=SC2016  # the stand-in's code, expanded when it runs
        printf '#!/bin/bash\nprintf "%%s|%%s|%%s\\n" %q "$PWD" "$(%q rev-parse --absolute-git-dir 2>/dev/null || echo none)" >>%q\n[[ -z ${STAND_IN_STOP-} ]] || exit 97\nexec %q "$@"\n' \
            "$program" "$(command -v git)" "$calls" "$real" >"$stand_ins/$program"
        chmod +x "$stand_ins/$program"
    done
}

# Prints what the caller's repository holds: its refs, objects, index and configuration.
caller_state() {
    git -C "$caller" rev-parse --all
    git -C "$caller" count-objects -v | grep -E '^(count|in-pack)'
    sha256sum "$caller/.git/index" "$caller/.git/config"
}

# Runs the given script of the project, from its top as "scripts/NAME", with the caller's
# settings, and says how it ended in $status and $output.
run_with_callers_settings() {
    local script=$1
    shift
    local path=$PATH
    [[ -z ${STAND_IN_STOP-} ]] || path=$stand_ins:$PATH
    run env -C "$project" PATH="$path" HOME="$BATS_TEST_TMPDIR/home" TMPDIR="$BATS_TEST_TMPDIR" \
        GIT_DIR="$caller/.git" GIT_WORK_TREE="$caller" GIT_INDEX_FILE="$caller/.git/index" \
        XDG_CONFIG_HOME="$BATS_TEST_TMPDIR/config" CDPATH="$BATS_TEST_TMPDIR/elsewhere" \
        SHELL=/bin/false LC_ALL=tr_TR.UTF-8 LANG=tr_TR.UTF-8 \
        "scripts/$script" "$@"
}

# Skips the case, saying why, where the script stops before git, or before what it does, for
# want of a tool or of what the machine gives, as it says.
skip_unless_it_can_start() {
    local missing blocker
    # shellcheck source=scripts/build-table.bash
    source "$project/scripts/build-table.bash"
    # shellcheck source=scripts/image-machine.bash
    source "$project/scripts/image-machine.bash"
    case $1 in
    lint) missing=$(missing_tools lint) ;;
    source-release) missing=$(missing_tools source-release build) ;;
    gather-release) missing=$(missing_tools gather-release build) ;;
    sign-release) missing=$(missing_tools sign-release build) ;;
    publish-repositories) missing=$(missing_tools publish-repositories build) ;;
    banner) missing=$(missing_tools default build) ;;
    distcheck) missing=$(missing_tools distcheck build) ;;
    check-reproducible) missing=$(missing_tools check-reproducible) ;;
    build-image)
        missing=$(missing_tools image build)
        blocker=$(image_build_blocker)
        [[ -z $blocker ]] || skip "build-image stops early here: $blocker"
        ;;
    esac
    [[ -z ${missing-} ]] || skip "$1 stops early here, for want of: ${missing//$'\n'/, }"
}

# The calls written down: at least one, each in the project and reading the project's
# repository.
assert_calls_read_the_project() {
    local program folder repository
    [[ -s $calls ]] || {
        echo "$1 ran no git nor cmake: there was nothing to check"
        return 1
    }
    while IFS='|' read -r program folder repository; do
        [[ $folder == "$project"* && $repository == "$project/.git" ]] || {
            echo "$1 ran $program in $folder, where git would read the repository $repository, not $project/.git"
            return 1
        }
    done <"$calls"
}

# What the whole run must have done, with the caller's settings as without them.
assert_result_of() {
    case $1 in
    lint)
        # It lints the untracked script, which the caller's ignore file names.
        [[ $status -eq 1 && $output == *"tools/untracked.sh"*SC2086* ]] || {
            echo "lint: status $status, not 1 with a finding in tools/untracked.sh: $output"
            return 1
        }
        ;;
    source-release)
        local release=$project/build/source/credit-banner-$BANNER_VERSION.tar.gz recorded
        [[ $status -eq 0 ]] || {
            echo "source-release: status $status: $output"
            return 1
        }
        # Every file of the commit that git archive exports, the caller's attributes
        # notwithstanding, and beside them the commit's object and tree; and its commit.
        cmp <(tar --list --file="$release" | grep -v -e '/$' -e '/cmake/configure/exported-tree.json$' |
            sed 's|^[^/]*/||' | LC_ALL=C sort) \
            <(git -C "$project" archive HEAD | tar --list | grep -v '/$' | LC_ALL=C sort) || {
            echo "the source release does not hold the commit's files"
            return 1
        }
        recorded=$(tar --extract --to-stdout --file="$release" "credit-banner-$BANNER_VERSION/cmake/configure/exported-commit.txt")
        [[ ${recorded% *} == "$(git -C "$project" rev-parse HEAD)" ]] || {
            echo "the source release records $recorded, not the project's commit"
            return 1
        }
        ;;
    esac
}

# Runs the script with the caller's settings, "whole" or "stopped" at its first git or
# cmake, with the given arguments; fails, saying why, where it read or wrote another
# repository than its own, or where its whole run did not do what it does.
check_script() {
    local script=$1 reach=$2 before
    shift 2
    skip_unless_it_can_start "$script"
    [[ $reach == whole ]] || export STAND_IN_STOP=1
    before=$(caller_state)
    run_with_callers_settings "$script" "$@"
    [[ $(caller_state) == "$before" ]] || {
        echo "$script changed the caller's repository: $output"
        return 1
    }
    if [[ $reach == stopped ]]; then
        assert_calls_read_the_project "$script"
    else
        assert_result_of "$script"
    fi
}

@test "lint, run with a caller's settings, lints its own files alone" {
    check_script lint whole
}

@test "source-release, run with a caller's settings, makes the release of its own commit" {
    check_script source-release whole
}

@test "gather-release, run with a caller's settings, reads its own repository alone" {
    check_script gather-release stopped
}

@test "sign-release, run with a caller's settings, reads its own repository alone" {
    mkdir "$BATS_TEST_TMPDIR/release"
    check_script sign-release stopped "$BATS_TEST_TMPDIR/release"
}

@test "publish-repositories, run with a caller's settings, reads its own repository alone" {
    mkdir "$BATS_TEST_TMPDIR/release"
    check_script publish-repositories stopped --url file:///repository "$BATS_TEST_TMPDIR/release" \
        "$BATS_TEST_TMPDIR/repository"
}

@test "the README's first command, run with a caller's settings, builds its own repository alone" {
    check_script banner stopped
}

@test "distcheck, run with a caller's settings, reads its own repository alone" {
    check_script distcheck stopped
}

@test "check-reproducible, run with a caller's settings, reads its own repository alone" {
    check_script check-reproducible stopped
}

@test "build-image, run with a caller's settings, reads its own repository alone" {
    check_script build-image stopped
}

@test "test-all-builds, run with a caller's settings, builds its own repository alone" {
    check_script test-all-builds stopped --no-install
}
