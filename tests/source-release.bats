#!/usr/bin/env bats
# The source release is git archive's export of the checked-out commit: every file git
# lists in it, but those marked export-ignore, below one folder, with the commit and its
# time recorded; the same bytes wherever, whenever and by whomever it is made; and where it
# cannot be made whole, it is not left at all. Each case makes it from a repository of one
# commit holding the tracked files of the source tree under test.

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"

setup() {
    [[ -e $BANNER_SOURCE_DIR/.git ]] ||
        skip "the source tree is no git checkout (a source release itself, say): the source release is made from a commit"
    require_tool git && require_tool gzip && require_tool faketime
    name=credit-banner-$BANNER_VERSION
}

# Makes a repository at the given folder whose one commit, dated the given time, holds the
# tracked files of the source tree as they are now; adds a file git ignores and one it does
# not track, which the source release must not hold.
one_commit_repository() {
    local repository=$1
    git init -q "$repository"
    git -C "$BANNER_SOURCE_DIR" ls-files -z | (cd "$BANNER_SOURCE_DIR" && tar --null --files-from=- -cf -) |
        tar -xf - -C "$repository"
    git -C "$repository" add -A
    GIT_COMMITTER_DATE="@$2 +0000" GIT_AUTHOR_DATE="@$2 +0000" git -C "$repository" \
        -c user.name=releaser -c user.email=r@example.org commit -q -m "the tree under test"
    mkdir -p "$repository/build"
    echo ignored >"$repository/build/left-over"
    echo untracked >"$repository/notes.txt"
}

# Prints the paths of the commit's files that git archive must export: every one that
# neither it nor a folder above it has export-ignore set on, as git itself reads the
# attributes.
exported_paths() {
    local repository=$1 path folder ignored
    ignored=$(git -C "$repository" ls-tree -r -t --name-only HEAD |
        git -C "$repository" check-attr --stdin export-ignore | sed -n 's/: export-ignore: set$//p')
    git -C "$repository" ls-tree -r --name-only HEAD | while IFS= read -r path; do
        while IFS= read -r folder; do
            [[ -n $folder && ($path == "$folder" || $path == "$folder"/*) ]] && continue 2
        done <<<"$ignored"
        echo "$path"
    done
}

@test "it holds the commit's exported files, each as the commit has it, and records the commit" {
    local repository=$BATS_TEST_TMPDIR/repository unpacked=$BATS_TEST_TMPDIR/unpacked
    local release path mode commit entries
    one_commit_repository "$repository" 1700000000
    run "$repository/scripts/source-release"
    [[ $status -eq 0 ]] || {
        echo "$output"
        return 1
    }
    release=$repository/build/source/$name.tar.gz
    # The verifier of a release takes it for a source release of the commit.
    run "$repository/scripts/verify-release" --build source --commit "$(git -C "$repository" rev-parse HEAD)" \
        --time 1700000000 "$repository/build/source"
    [[ $status -eq 0 ]] || {
        echo "scripts/verify-release (status $status) said: $output"
        return 1
    }
    entries=$(tar -tzf "$release")
    # One folder holds every entry.
    if grep -v "^$name/" <<<"$entries"; then
        echo "entries outside $name/"
        return 1
    fi
    # Exactly the exported files: nothing ignored or untracked, and not the repository's CI,
    # which is marked export-ignore.
    diff <({ exported_paths "$repository" && echo cmake/configure/exported-tree.json; } | LC_ALL=C sort) \
        <(grep -v '/$' <<<"$entries" | sed "s|^$name/||" | LC_ALL=C sort)
    git -C "$repository" cat-file -e HEAD:.ci/run
    [[ $'\n'$entries != *$'\n'"$name/.ci"* ]]
    # Each file as the commit holds it, with its mode, but the record of the commit.
    mkdir "$unpacked"
    tar -xzf "$release" -C "$unpacked"
    commit=$(git -C "$repository" rev-parse HEAD)
    while IFS= read -r path; do
        mode=$(git -C "$repository" ls-tree HEAD -- "$path" | cut -d' ' -f1)
        if [[ $path == cmake/configure/exported-commit.txt ]]; then
            [[ $(cat "$unpacked/$name/$path") == "$(git -C "$repository" log -1 --format='%H %ct')" &&
                $(cat "$unpacked/$name/$path") == "$commit 1700000000" ]] || {
                echo "records '$(cat "$unpacked/$name/$path")', not $commit 1700000000"
                return 1
            }
        elif [[ $mode == 120000 ]]; then
            [[ $(readlink "$unpacked/$name/$path") == "$(git -C "$repository" cat-file blob "HEAD:$path")" ]]
        else
            cmp <(git -C "$repository" cat-file blob "HEAD:$path") "$unpacked/$name/$path"
            # The scripts CTest runs stay executable.
            if [[ $mode == 100755 ]]; then [[ -x $unpacked/$name/$path ]]; else [[ ! -x $unpacked/$name/$path ]]; fi
        fi
    done < <(exported_paths "$repository")
    # The record of the commit's tree: the commit's object, and each entry of its tree as
    # git lists it, marked with whether it is exported.
    local record=$unpacked/$name/cmake/configure/exported-tree.json
    [[ $(jq -r .commit "$record") == "$commit" ]]
    diff <(git -C "$repository" cat-file commit HEAD) <(jq -j .object "$record")
    diff <(git -C "$repository" ls-tree -r HEAD | tr '\t' ' ' | while read -r mode _ object path; do
        grep -qxF -- "$path" <(exported_paths "$repository") && exported=true || exported=false
        echo "$mode $object $path $exported"
    done) <(jq -r '.entries[] | "\(.mode) \(.object) \(.path) \(.exported)"' "$record")
    # Every entry is dated the commit's time; the checksum file beside it holds.
    [[ $(TZ=UTC tar -tvzf "$release" --full-time | awk '{ print $4 " " $5 }' | sort -u) == "2023-11-14 22:13:20" ]]
    (cd "$repository/build/source" && sha256sum --check --status "$name.tar.gz.sha256")
}

@test "the same commit gives the same bytes, on another clone, at another time, whatever the settings" {
    local repository=$BATS_TEST_TMPDIR/repository first=$BATS_TEST_TMPDIR/first second other
    one_commit_repository "$repository" 1700000000
    "$repository/scripts/source-release" "$first" >/dev/null
    # A clone elsewhere, its files younger, made years later in another zone, locale and
    # umask, by a user whose git settings would change modes, line ends and attributes.
    second="$BATS_TEST_TMPDIR/second clone's [copy]"
    git clone -q "$repository" "$second"
    find "$second" -exec touch -d '2031-02-03 04:05:06' {} +
    mkdir "$BATS_TEST_TMPDIR/home"
    printf '[tar]\n\tumask = 0077\n[core]\n\tautocrlf = true\n\teol = crlf\n\tattributesFile = %s\n' \
        "$BATS_TEST_TMPDIR/home/attributes" >"$BATS_TEST_TMPDIR/home/.gitconfig"
    echo '* ident text eol=crlf' >"$BATS_TEST_TMPDIR/home/attributes"
    other=$BATS_TEST_TMPDIR/other
    git init -q "$other"
    (
        cd "$BATS_TEST_TMPDIR"
        umask 077
        HOME=$BATS_TEST_TMPDIR/home TZ=Asia/Kathmandu LC_ALL=C.UTF-8 GIT_DIR=$other/.git GIT_WORK_TREE=$other \
            faketime -f '+3000d' "$second/scripts/source-release" "out put" >/dev/null
    )
    cmp "$first/$name.tar.gz" "$BATS_TEST_TMPDIR/out put/$name.tar.gz"
    cmp "$first/$name.tar.gz.sha256" "$BATS_TEST_TMPDIR/out put/$name.tar.gz.sha256"
}

@test "changes not committed are left out, and it says so" {
    local repository=$BATS_TEST_TMPDIR/repository
    one_commit_repository "$repository" 1700000000
    "$repository/scripts/source-release" "$BATS_TEST_TMPDIR/clean" >/dev/null
    echo "// a change" >>"$repository/src/main.cpp"
    run --separate-stderr "$repository/scripts/source-release" "$BATS_TEST_TMPDIR/changed"
    [[ $status -eq 0 ]]
    # shellcheck disable=SC2154  # stderr is set by bats' run
    [[ $stderr == *"the tracked files differ from commit"*"without those changes"* ]]
    cmp "$BATS_TEST_TMPDIR/clean/$name.tar.gz" "$BATS_TEST_TMPDIR/changed/$name.tar.gz"
}

# The hostile conditions, each set up by one of these functions on the repository, and
# what the failure must say. Each fills case_env with assignments for env.
broken_sources='
without_gzip             gzip not found
without_sha256sum        sha256sum not found
with_gzip_not_gnu        No Debian package holds
with_gzip_failing        No Debian package holds
with_git_standin         No Debian package holds
without_export_subst     does .gitattributes still mark
with_info_attributes     sets attributes that would change what git archive writes
'
tools_except() {
    commands_except "$BATS_TEST_TMPDIR/tools" "$@"
    case_env+=("PATH=$BATS_TEST_TMPDIR/tools")
}
# A stand-in for the tool, the given shell code, in the place of the one on PATH: the tools
# of the release scripts must be what their Debian packages installed.
fake_tool() {
    tools_except "$1"
    printf '#!/bin/sh\n%s\n' "$2" >"$BATS_TEST_TMPDIR/tools/$1"
    chmod +x "$BATS_TEST_TMPDIR/tools/$1"
}
fake_gzip() { fake_tool gzip "$1"; }
without_gzip() { tools_except gzip; }
without_sha256sum() { tools_except sha256sum; }
# shellcheck disable=SC2016  # the fake tools are written as they run
with_gzip_not_gnu() { fake_gzip 'if [ "$1" = --version ]; then echo "pigz 2.6"; else exec /usr/bin/gzip -1 -n "$@"; fi'; }
# shellcheck disable=SC2016
with_gzip_failing() { fake_gzip '[ "$1" = --version ] && exec /usr/bin/gzip "$1"; head -c 100; exit 1'; }
# A git that adds a line to what it archives.
# shellcheck disable=SC2016
with_git_standin() { fake_tool git 'if [ "$1" = archive ]; then /usr/bin/git "$@"; echo more; else exec /usr/bin/git "$@"; fi'; }
without_export_subst() {
    sed -i '/export-subst/d' "$1/.gitattributes"
    git -C "$1" -c user.name=releaser -c user.email=r@example.org commit -q -a -m "no export-subst"
}
with_info_attributes() { echo '*.cpp ident' >"$1/.git/info/attributes"; }

@test "a source release that cannot be made whole is not left, nor an earlier one" {
    local change message repository=$BATS_TEST_TMPDIR/repository folder
    while read -r change message; do
        [[ -n $change ]] || continue
        folder=$BATS_TEST_TMPDIR/$change
        rm -rf "$repository" "$BATS_TEST_TMPDIR/tools"
        one_commit_repository "$repository" 1700000000
        "$repository/scripts/source-release" "$folder" >/dev/null
        [[ -f $folder/$name.tar.gz ]]
        case_env=()
        "$change" "$repository"
        run env "${case_env[@]}" "$repository/scripts/source-release" "$folder"
        [[ $status -ne 0 && $output == *"$message"* ]] || {
            echo "$change: status $status, said: $output"
            return 1
        }
        [[ -z $(ls -A "$folder") ]] || {
            echo "$change left: $(ls -A "$folder")"
            return 1
        }
    done <<<"$broken_sources"
}

@test "a tree that is no git checkout of its own makes no source release" {
    local tree=$BATS_TEST_TMPDIR/parent/tree
    one_commit_repository "$tree" 1700000000
    rm -rf "$tree/.git"
    run "$tree/scripts/source-release" "$BATS_TEST_TMPDIR/out"
    [[ $status -ne 0 && $output == *"is not a git checkout"* ]]
    git init -q "$BATS_TEST_TMPDIR/parent"
    run "$tree/scripts/source-release" "$BATS_TEST_TMPDIR/out"
    [[ $status -ne 0 && $output == *"git finds the repository of $BATS_TEST_TMPDIR/parent"* ]]
    [[ ! -e $BATS_TEST_TMPDIR/out ]]
}

@test "a replaced commit is not taken for the commit: the release holds the commit's own files" {
    local repository=$BATS_TEST_TMPDIR/repository unpacked=$BATS_TEST_TMPDIR/unpacked commit tree replacement
    one_commit_repository "$repository" 1700000000
    commit=$(git -C "$repository" rev-parse HEAD)
    echo "an edit" >>"$repository/LICENSE"
    git -C "$repository" add LICENSE
    tree=$(git -C "$repository" write-tree)
    replacement=$(git -C "$repository" -c user.name=r -c user.email=r@example.org commit-tree "$tree" -m edit </dev/null)
    git -C "$repository" replace HEAD "$replacement"
    git -C "$repository" reset -q --hard "$commit"
    run "$repository/scripts/source-release"
    [[ $status -eq 0 && $output == *"the source release of commit $commit"* ]] || {
        echo "status $status: $output"
        return 1
    }
    mkdir "$unpacked"
    tar -xzf "$repository/build/source/$name.tar.gz" -C "$unpacked"
    GIT_NO_REPLACE_OBJECTS=1 git -C "$repository" cat-file blob "$commit:LICENSE" | cmp - "$unpacked/$name/LICENSE"
}
