#!/usr/bin/env bats
# A release is dated SOURCE_DATE_EPOCH, else its source tree's last commit, else the start
# of its version's date, and names the commit it is made from; a tree whose history cannot
# be read, or a time no release format can hold, stops the build that would release it.

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"

setup() {
    : "${BANNER_SOURCE_DIR:?BANNER_SOURCE_DIR must name the source tree}"
    version_date=${BANNER_VERSION_DATE:?}
}

# Runs the dating step on the given source tree, with the given environment assignments;
# leaves its status in $status, the time and commit it printed in $dated, and what it said,
# its blanks and line ends squeezed to one blank, in $said.
release_time() {
    local tree=$1
    shift
    run --separate-stderr env "$@" "${CMAKE_COMMAND:-cmake}" -D "source_dir=$tree" \
        -D "version_date=$version_date" -P "$BANNER_SOURCE_DIR/cmake/configure/release-time.cmake"
    dated=$(grep -v '^-- ' <<<"$output" || true)
    # shellcheck disable=SC2154  # stderr is set by bats' run
    said=$(tr -s ' \n' '  ' <<<"$output $stderr")
}

# A source tree of one commit, dated the given time; prints its folder.
one_commit_tree() {
    local tree=$BATS_TEST_TMPDIR/tree-$1
    mkdir -p "$tree"
    git -C "$tree" init -q
    GIT_COMMITTER_DATE="@$1 +0000" git -C "$tree" -c user.name=packager -c user.email=p@example.org \
        commit -q --allow-empty -m "one commit"
    echo "$tree"
}

@test "a tree with history is dated from its last commit, and names it, whatever GIT_* says" {
    local tree other
    tree=$(one_commit_tree 1500000000)
    other=$(one_commit_tree 1600000000)
    release_time "$tree" -u SOURCE_DATE_EPOCH
    [[ $status -eq 0 && $dated == "1500000000 $(git -C "$tree" rev-parse HEAD)" ]]
    release_time "$tree" -u SOURCE_DATE_EPOCH "GIT_DIR=$other/.git" "GIT_WORK_TREE=$other" \
        "GIT_INDEX_FILE=$other/.git/index" "GIT_CEILING_DIRECTORIES=$tree"
    [[ $status -eq 0 && $dated == "1500000000 $(git -C "$tree" rev-parse HEAD)" ]]
}

@test "SOURCE_DATE_EPOCH wins over the commit's time; the commit is still named" {
    local tree
    tree=$(one_commit_tree 1500000000)
    release_time "$tree" SOURCE_DATE_EPOCH=1234567890
    [[ $status -eq 0 && $dated == "1234567890 $(git -C "$tree" rev-parse HEAD)" ]]
}

@test "a tree without history is dated from its version's date, and says so" {
    local tree=$BATS_TEST_TMPDIR/no-history
    mkdir "$tree"
    release_time "$tree" -u SOURCE_DATE_EPOCH
    [[ $status -eq 0 && $dated == "$(date -u -d "$version_date" +%s) " ]] || {
        echo "status $status, printed: $output"
        return 1
    }
    [[ $said == *"has no git history: the release is dated"* ]]
}

@test "a time no release format can hold stops it, and is never run by a shell" {
    local tree=$BATS_TEST_TMPDIR/no-history marker=$BATS_TEST_TMPDIR/marker value
    mkdir "$tree"
    for value in 315532799 2147483648 9223372036854775807 9223372036854775808 01234567890 \
        "" "yesterday; touch $marker" "1; touch $marker" "\$(touch $marker)" "\`touch $marker\`"; do
        release_time "$tree" "SOURCE_DATE_EPOCH=$value"
        [[ $status -ne 0 && $said == *"must be a whole number of seconds from 315532800 (1980-01-01) to 2147483647"* ]] || {
            echo "SOURCE_DATE_EPOCH='$value': status $status, $said"
            return 1
        }
    done
    [[ ! -e $marker ]]
    release_time "$tree" SOURCE_DATE_EPOCH=315532800
    [[ $status -eq 0 && $dated == "315532800 " ]]
    release_time "$tree" SOURCE_DATE_EPOCH=2147483647
    [[ $status -eq 0 && $dated == "2147483647 " ]]
}

# Each row: what is done to a tree of one commit, and what the failure must say.
unreadable_histories='
broken_git_file   has a .git, but its history cannot be read
without_git       git is not installed
owned_by_another  safe.directory
'

broken_git_file() {
    rm -rf "$1/.git"
    echo "gitdir: $1-missing" >"$1/.git"
}
without_git() {
    commands_except "$BATS_TEST_TMPDIR/tools" git
    case_env+=("PATH=$BATS_TEST_TMPDIR/tools")
}
owned_by_another() {
    chown -R 65534:65534 "$1"
    mkdir -p "$BATS_TEST_TMPDIR/home"
    case_env+=("HOME=$BATS_TEST_TMPDIR/home")
}

@test "a history that git cannot read stops it, saying how to go on" {
    local change message tree n=0
    while read -r change message; do
        [[ -n $change ]] || continue
        if [[ $change == owned_by_another ]] && ((EUID != 0)); then
            echo "# $change: skipped, giving a tree another owner needs root" >&3
            continue
        fi
        tree=$(one_commit_tree $((1500000000 + ++n)))
        case_env=(-u SOURCE_DATE_EPOCH)
        "$change" "$tree"
        release_time "$tree" "${case_env[@]}"
        [[ $status -ne 0 && $said == *"$message"* && $said == *"set SOURCE_DATE_EPOCH"* ]] || {
            echo "$change: status $status, said: $said"
            return 1
        }
    done <<<"$unreadable_histories"
}
