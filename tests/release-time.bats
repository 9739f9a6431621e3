#!/usr/bin/env bats
# A release is dated SOURCE_DATE_EPOCH, else its source tree's last commit, else the commit
# that git archive recorded in a source release, else the start of its version's date, and
# names the commit it is made from; a tree whose history cannot be read, a record that git
# archive did not write, or a time no release format can hold, stops the build that would
# release it.

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"
# shellcheck source=tests/tracked_files.bash
source "$BATS_TEST_DIRNAME/tracked_files.bash"

setup() {
    : "${BANNER_SOURCE_DIR:?BANNER_SOURCE_DIR must name the source tree}"
    version_date=${BANNER_VERSION_DATE:?}
    # The trees are the test's own, whatever repository the caller's GIT_* name.
    local variable
    for variable in $(compgen -e GIT_); do
        unset "$variable"
    done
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

# The record of the exported commit, as the repository holds it: the placeholder that git
# archive replaces. (The source tree under test may be a source release, which holds the
# commit instead.)
# shellcheck disable=SC2016  # git's placeholder, not the shell's
unexported_record='$Format:%H %ct$'

# A tree without history, as a plain copy of the repository has it; prints its folder.
copied_tree() {
    local tree=$BATS_TEST_TMPDIR/no-history
    mkdir -p "$tree/cmake/configure"
    echo "$unexported_record" >"$tree/cmake/configure/exported-commit.txt"
    echo "$tree"
}

@test "a tree without history or recorded commit is dated from its version's date, and says so" {
    local tree
    tree=$(copied_tree)
    release_time "$tree" -u SOURCE_DATE_EPOCH
    [[ $status -eq 0 && $dated == "$(date -u -d "$version_date" +%s) " ]] || {
        echo "status $status, printed: $output"
        return 1
    }
    [[ $said == *"has no git history, nor the commit of a source release: the release is dated"* ]]
}

@test "a time no release format can hold stops it, and is never run by a shell" {
    local tree marker=$BATS_TEST_TMPDIR/marker value
    tree=$(copied_tree)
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

@test "a tree of another owner is dated once git trusts it, by the command the failure and the guide give" {
    ((EUID == 0)) || skip "giving a tree another owner needs root"
    local tree commit home=$BATS_TEST_TMPDIR/home
    tree=$(one_commit_tree 1500000042)
    commit=$(git -C "$tree" rev-parse HEAD)
    case_env=()
    owned_by_another "$tree"
    # The user's own git settings, in a home of the test's.
    release_time "$tree" -u SOURCE_DATE_EPOCH -u GIT_CONFIG_GLOBAL "HOME=$home"
    [[ $status -ne 0 && $said == *"git config --global --add safe.directory <folder>"* ]] || {
        echo "status $status, said: $said"
        return 1
    }
    tr '\n' ' ' <"$BANNER_SOURCE_DIR/doc/releasing.md" | grep -qF 'git config --global --add safe.directory <folder>'
    env -u GIT_CONFIG_GLOBAL "HOME=$home" git config --global --add safe.directory "$tree"
    release_time "$tree" -u SOURCE_DATE_EPOCH -u GIT_CONFIG_GLOBAL "HOME=$home"
    [[ $status -eq 0 && $dated == "1500000042 $commit" ]] || {
        echo "status $status, dated '$dated', said: $said"
        return 1
    }
}

# The source tree of one commit, dated the given time, as scripts/source-release exports it,
# with the project's own attributes and record of the exported commit, and one file more,
# src.txt, which holds "one"; prints the export's folder.
exported_tree() {
    local tree
    tree=$(one_commit_tree "$1")
    mkdir -p "$tree/cmake/configure"
    cp "$BANNER_SOURCE_DIR/.gitattributes" "$tree/"
    echo "$unexported_record" >"$tree/cmake/configure/exported-commit.txt"
    echo one >"$tree/src.txt"
    git -C "$tree" add .gitattributes cmake/configure/exported-commit.txt src.txt
    GIT_COMMITTER_DATE="@$1 +0000" git -C "$tree" -c user.name=packager -c user.email=p@example.org \
        commit -q -m "the record of the exported commit"
    mkdir "$tree-export" "$tree-record"
    # With the record of the commit's tree, as scripts/source-release adds it.
    (cd "$tree" && /usr/bin/python3 -I "$BANNER_SOURCE_DIR/cmake/common/source-tree.py" record HEAD git) \
        >"$tree-record/exported-tree.json"
    git -C "$tree" archive --prefix=cmake/configure/ --add-file="$tree-record/exported-tree.json" --prefix= HEAD |
        tar -x -C "$tree-export"
    echo "$tree-export"
}

@test "a source release is dated from the commit git archive recorded in it, and names it" {
    local exported commit
    exported=$(exported_tree 1500000000)
    commit=$(git -C "${exported%-export}" rev-parse HEAD)
    [[ ! -e $exported/.git ]]
    release_time "$exported" -u SOURCE_DATE_EPOCH
    [[ $status -eq 0 && $dated == "1500000000 $commit" ]] || {
        echo "status $status, printed: $output $stderr"
        return 1
    }
    release_time "$exported" SOURCE_DATE_EPOCH=1234567890
    [[ $status -eq 0 && $dated == "1234567890 $commit" ]]
}

# Prints the time that the release tests (contract.bash) expect a release of the source
# tree $1 to be dated, for the commit $2 it names, configured with SOURCE_DATE_EPOCH $3
# (or none): as they would, with a record of the build that says another time, which
# the rule must never take.
contract_release_time() {
    local record=$BATS_TEST_TMPDIR/record.json
    jq -n '{release: {time: 1700000000, commit: "0000000000000000000000000000000000000000"}}' >"$record"
    # shellcheck disable=SC2016  # expanded by the inner shell
    env BANNER_RECORD="$record" BANNER_RELEASE_TIME=1700000000 BANNER_SOURCE_DIR="$1" \
        BANNER_SOURCE_COMMIT="$2" BANNER_CONFIGURED_SOURCE_DATE_EPOCH="$3" \
        BANNER_VERSION_DATE="$version_date" BATS_TEST_DIRNAME="$BATS_TEST_DIRNAME" \
        bash -c 'source "$BATS_TEST_DIRNAME/contract.bash" && release_time_expected'
}

# Checks that the release tests expect the time $2 of the release that $1 describes,
# given the arguments of contract_release_time that follow.
expects_time() {
    local what=$1 wanted=$2 got
    shift 2
    got=$(contract_release_time "$@") || true
    [[ $got == "$wanted" ]] || {
        echo "$what: the release tests expect '$got', not $wanted"
        return 1
    }
}

@test "the release tests date a release as git, SOURCE_DATE_EPOCH or the source release says, never as the build's record does" {
    local tree first exported failed=0
    tree=$(one_commit_tree 1500000000)
    first=$(git -C "$tree" rev-parse HEAD)
    GIT_COMMITTER_DATE="@1600000000 +0000" git -C "$tree" -c user.name=packager -c user.email=p@example.org \
        commit -q --allow-empty -m "a later commit"
    exported=$(exported_tree 1400000000)
    expects_time "the commit the release names, not the last one" 1500000000 "$tree" "$first" "" || failed=1
    expects_time "the tree's last commit" 1600000000 "$tree" "$(git -C "$tree" rev-parse HEAD)" "" || failed=1
    expects_time "SOURCE_DATE_EPOCH, over the commit's time" 1234567890 "$tree" "$first" 1234567890 || failed=1
    expects_time "the commit a source release records" 1400000000 "$exported" "" "" || failed=1
    expects_time "a tree without history: its version's date" "$(date -u -d "$version_date" +%s)" \
        "$(copied_tree)" "" "" || failed=1
    ((failed == 0))
}

# Each row: how a source release is changed after it was unpacked, as a function of its
# folder; a build of it must be labelled as modified, and say why.
edited_exports='
edited_file                  src.txt: its content differs
deleted_file                 src.txt: deleted
file_made_executable         src.txt: its mode is
record_missing               exported-tree.json: missing
record_of_the_edit           exported-tree.json: lists other files than commit
record_of_another_commit     exported-tree.json: holds another commit than
record_of_another_time       exported-tree.json: commit
record_not_json              exported-tree.json: not the record of a commit
'

edited_file() { echo two >"$1/src.txt"; }
deleted_file() { rm "$1/src.txt"; }
file_made_executable() { chmod +x "$1/src.txt"; }
record_missing() { rm "$1/cmake/configure/exported-tree.json"; }
# The edit, and its blob in the record.
record_of_the_edit() {
    local record=$1/cmake/configure/exported-tree.json blob
    echo two >"$1/src.txt"
    blob=$(git hash-object --no-filters "$1/src.txt")
    jq --arg blob "$blob" '(.entries[] | select(.path == "src.txt") | .object) = $blob' "$record" >"$record.new"
    mv "$record.new" "$record"
}
# The record of the exported commit names another commit, and the tree's record with it.
record_of_another_commit() {
    local record=$1/cmake/configure/exported-tree.json other=0123456789abcdef0123456789abcdef01234567
    read -r _ time <"$1/cmake/configure/exported-commit.txt"
    echo "$other $time" >"$1/cmake/configure/exported-commit.txt"
    jq --arg other "$other" '.commit = $other' "$record" >"$record.new"
    mv "$record.new" "$record"
}
record_of_another_time() {
    local commit
    read -r commit _ <"$1/cmake/configure/exported-commit.txt"
    echo "$commit 1600000000" >"$1/cmake/configure/exported-commit.txt"
}
record_not_json() { echo "{" >"$1/cmake/configure/exported-tree.json"; }

@test "a source release edited after it was unpacked is labelled as modified, saying what differs" {
    local change message exported n=1500000000
    while read -r change message; do
        [[ -n $change ]] || continue
        n=$((n + 1))
        exported=$(exported_tree "$n")
        "$change" "$exported"
        release_time "$exported" -u SOURCE_DATE_EPOCH
        [[ $status -eq 0 && $dated == *" modified" && $said == *"$message"* ]] || {
            echo "$change: status $status, printed '$dated', said: $said"
            return 1
        }
    done <<<"$edited_exports"
}

# Each row: what the record of the exported commit holds, "|", and what the failure must
# say. A file that holds something else than git archive writes is no record of a commit.
unrecorded_commits='
(no file)                                                   | has neither a .git nor the record
0123456789abcdef0123456789abcdef0123456 1500000000          | should hold the commit and its time
0123456789abcdef0123456789abcdef01234567                    | should hold the commit and its time
0123456789ABCDEF0123456789ABCDEF01234567 1500000000         | should hold the commit and its time
0123456789abcdef0123456789abcdef01234567 1500000000 extra   | should hold the commit and its time
0123456789abcdef0123456789abcdef01234567 yesterday          | must be a whole number of seconds
0123456789abcdef0123456789abcdef01234567 99999999999        | must be a whole number of seconds
'

@test "a record of the exported commit that git archive did not write stops it" {
    local tree record content message
    tree=$(copied_tree)
    record=$tree/cmake/configure/exported-commit.txt
    while IFS='|' read -r content message; do
        [[ -n $content ]] || continue
        content=$(xargs <<<"$content") message=$(xargs <<<"$message")
        rm -f "$record"
        [[ $content == "(no file)" ]] || echo "$content" >"$record"
        release_time "$tree" -u SOURCE_DATE_EPOCH
        [[ $status -ne 0 && $said == *"$message"* ]] || {
            echo "'$content': status $status, said: $said"
            return 1
        }
    done <<<"$unrecorded_commits"
}

@test "the script says a tree whose tracked files differ from its commit is modified" {
    local checkout commit
    checkout=$(one_commit_tree 1500000000)
    echo one >"$checkout/file"
    git -C "$checkout" add file
    GIT_COMMITTER_DATE="@1500000000 +0000" git -C "$checkout" -c user.name=packager -c user.email=p@example.org \
        commit -q -m "a file"
    commit=$(git -C "$checkout" rev-parse HEAD)
    echo untracked >"$checkout/other"
    release_time "$checkout" -u SOURCE_DATE_EPOCH
    [[ $status -eq 0 && $dated == "1500000000 $commit" ]] || {
        echo "an untracked file: status $status, printed: $dated"
        return 1
    }
    echo two >"$checkout/file"
    release_time "$checkout" -u SOURCE_DATE_EPOCH
    [[ $status -eq 0 && $dated == "1500000000 $commit modified" ]] || {
        echo "an edit: status $status, printed: $dated"
        return 1
    }
    git -C "$checkout" add file
    release_time "$checkout" -u SOURCE_DATE_EPOCH
    [[ $status -eq 0 && $dated == "1500000000 $commit modified" ]] || {
        echo "a staged edit: status $status, printed: $dated"
        return 1
    }
}

# Each row: how a change to a tracked file is hidden from git's own account of the tree, as
# a function of a checkout of one commit whose "file" holds "one" (checkout_of_a_file); the
# tree must still be said to be modified, and named by that commit. Each hides "two", as
# many bytes as "one".
hidden_changes='
edited_assume_unchanged
edited_skip_worktree
cleaned_by_info_filter
same_size_and_time_under_minimal_check_stat
commit_replaced_by_one_of_the_edit
mode_changed_under_file_mode_false
cloned_with_autocrlf
new_file_staged
'

in_checkout() {
    local checkout=$1
    shift
    git -C "$checkout" -c user.name=packager -c user.email=p@example.org "$@"
}
# Each takes the checkout's folder.
edited_assume_unchanged() {
    in_checkout "$1" update-index --assume-unchanged file
    echo two >"$1/file"
}
edited_skip_worktree() {
    in_checkout "$1" update-index --skip-worktree file
    echo two >"$1/file"
}
cleaned_by_info_filter() {
    echo "file filter=hide" >"$1/.git/info/attributes"
    in_checkout "$1" config filter.hide.clean "sed s/two/one/"
    echo two >"$1/file"
}
same_size_and_time_under_minimal_check_stat() {
    in_checkout "$1" config core.checkStat minimal
    in_checkout "$1" status -s >/dev/null
    touch -r "$1/file" "$1.time"
    echo two >"$1/file"
    touch -r "$1.time" "$1/file"
}
commit_replaced_by_one_of_the_edit() {
    local commit tree replacement
    commit=$(in_checkout "$1" rev-parse HEAD)
    echo two >"$1/file"
    in_checkout "$1" add file
    tree=$(in_checkout "$1" write-tree)
    replacement=$(in_checkout "$1" commit-tree "$tree" -m "the edit" </dev/null)
    in_checkout "$1" replace HEAD "$replacement"
    in_checkout "$1" reset -q --soft "$replacement"
    in_checkout "$1" reset -q --soft "$commit"
}
mode_changed_under_file_mode_false() {
    in_checkout "$1" config core.fileMode false
    chmod +x "$1/file"
}
cloned_with_autocrlf() {
    git clone -q -c core.autocrlf=true "$1" "$1-clone"
    rm -rf "$1"
    mv "$1-clone" "$1"
}
new_file_staged() {
    echo new >"$1/new"
    in_checkout "$1" add new
}

# A checkout of one commit whose "file" holds "one"; prints its folder.
checkout_of_a_file() {
    local checkout
    checkout=$(one_commit_tree 1500000000)
    echo one >"$checkout/file"
    in_checkout "$checkout" add file
    GIT_COMMITTER_DATE="@1500000000 +0000" in_checkout "$checkout" commit -q -m "a file"
    echo "$checkout"
}

@test "a change hidden from git's status still makes the tree modified, named by its commit" {
    local change checkout commit said_by_git
    while read -r change; do
        [[ -n $change ]] || continue
        checkout=$(checkout_of_a_file)
        commit=$(git -C "$checkout" rev-parse HEAD)
        "$change" "$checkout"
        said_by_git=$(git -C "$checkout" status --porcelain --untracked-files=no)
        release_time "$checkout" -u SOURCE_DATE_EPOCH
        [[ $status -eq 0 && $dated == "1500000000 $commit modified" && $said == *"differ from commit $commit"* ]] || {
            echo "$change (git status says '$said_by_git'): status $status, printed '$dated', said: $said"
            return 1
        }
        rm -rf "$checkout"
    done <<<"$hidden_changes"
}

@test "a copy of a checkout, its files dated otherwise, is its commit's" {
    local checkout copy=$BATS_TEST_TMPDIR/copy commit
    checkout=$(checkout_of_a_file)
    commit=$(git -C "$checkout" rev-parse HEAD)
    cp -R "$checkout" "$copy"
    touch -d @1600000000 "$copy/file"
    release_time "$copy" -u SOURCE_DATE_EPOCH
    [[ $status -eq 0 && $dated == "1500000000 $commit" ]] || {
        echo "status $status, printed '$dated', said: $said"
        return 1
    }
}

# A build of a copy of the project, with a history of its own: each shape of a change to
# its checkout is made in turn, and then cpack must refuse to release the tree as the
# build recorded it, or not be asked (-), and a build must configure it again, so that its
# record names the commit, time and label that git gives the tree now. Each row acts on the
# tree as the rows above left it; in_worktree moves the build to a worktree of that history.
checkout_shapes='
new_commit               refuses
pack_refs                -
new_commit               refuses
switch_to_older_branch   refuses
detach_head              refuses
new_commit               refuses
uncommitted_edit         refuses
undo_edit                -
staged_edit              refuses
commit_edit              refuses
in_worktree              -
new_commit               refuses
pack_refs                -
new_commit               refuses
uncommitted_edit         refuses
'

commit_all() {
    git -C "$project" -c user.name=packager -c user.email=p@example.org commit -q --allow-empty -a -m "$1"
}
# A commit of the same files: only git's own files change.
new_commit() { commit_all "a commit"; }
pack_refs() { git -C "$project" pack-refs --all; }
switch_to_older_branch() { git -C "$project" switch -q older; }
detach_head() { git -C "$project" switch -q --detach main; }
uncommitted_edit() { echo "an edit" >>"$project/LICENSE"; }
undo_edit() { git -C "$project" checkout -q -- LICENSE; }
staged_edit() {
    echo "a staged edit" >>"$project/LICENSE"
    git -C "$project" add LICENSE
}
commit_edit() { commit_all "the edit"; }
in_worktree() {
    git -C "$project" worktree add -q -b side "$BATS_TEST_TMPDIR/worktree" older
    project=$BATS_TEST_TMPDIR/worktree
    configure_copy
}

configure_copy() {
    build=$project/build/$BANNER_BUILD
    mkdir -p "$build"
    env -u SOURCE_DATE_EPOCH "${CMAKE_COMMAND:-cmake}" -S "$project" -B "$build" -G "Unix Makefiles" \
        -D "CREDIT_BANNER_BUILD=$BANNER_BUILD" -D CMAKE_BUILD_TYPE=Release >"$build.log" 2>&1 || {
        cat "$build.log"
        return 1
    }
}

# Succeeds when the build's record names what git says of the tree: its commit, that
# commit's time, and the version, marked as modified where the tracked files differ.
record_is_tree() {
    local recorded expected changes
    recorded=$(jq -r '[.release.commit, .release.time, .release.label] | join(" ")' "$build/record.json")
    changes=$(git -C "$project" status --porcelain --untracked-files=no)
    expected="$(git -C "$project" log -1 --format='%H %ct') $(jq -r .version "$build/record.json")${changes:++modified}"
    [[ $recorded == "$expected" ]] || {
        echo "the record names '$recorded', git says '$expected'"
        return 1
    }
}

@test "each change of the checkout is built anew, or cpack refuses to release it" {
    change_checkout_in_each_shape
}

change_checkout_in_each_shape() {
    local shape cpack_must status
    project=$BATS_TEST_TMPDIR/project
    copy_tracked_files "$BANNER_SOURCE_DIR" "$project"
    git -C "$project" init -q -b main
    git -C "$project" add -A
    commit_all "the project"
    git -C "$project" branch older
    new_commit
    configure_copy
    record_is_tree
    while read -r shape cpack_must; do
        [[ -n $shape ]] || continue
        "$shape"
        if [[ $cpack_must == refuses ]]; then
            status=0
            "${CPACK_COMMAND:-cpack}" --config "$build/CPackConfig.cmake" -B "$build/out" >"$build/cpack.log" 2>&1 ||
                status=$?
            if ((status == 0)) || ! tr -s ' \n' '  ' <"$build/cpack.log" | grep -q "configure .* again" ||
                [[ -n $(find "$build/out" -name 'credit-banner?*' -print -quit) ]]; then
                echo "after $shape, cpack (status $status) did not refuse, saying to configure again:"
                cat "$build/cpack.log"
                return 1
            fi
        fi
        "${CMAKE_COMMAND:-cmake}" --build "$build" --target cmake_check_build_system >"$build.log" 2>&1 || {
            cat "$build.log"
            return 1
        }
        record_is_tree || {
            echo "after $shape, the build was not configured again"
            return 1
        }
    done <<<"$checkout_shapes"
}
