#!/usr/bin/env bats
# scripts/build-image takes a static build's release archive as it is only when
# scripts/release-archive.bash says it is the archive of the commit and tree checked out:
# tried on a hand-made build of a source tree of its own, with git's answers and the
# archive's bytes, whatever the files' times say.

bats_require_minimum_version 1.5.0

setup() {
    # shellcheck source=scripts/release-archive.bash
    source "$BATS_TEST_DIRNAME/../scripts/release-archive.bash"
}

# A source tree of one commit, and in build/static what a build of it keeps: its record,
# its executable, and its release archive with the checksum file, which hold the
# executable and the tree's LICENSE, dated the commit's time.
make_tree() {
    tree=$BATS_TEST_TMPDIR/tree-$1
    mkdir -p "$tree/build/static/src"
    cd "$tree" || return
    echo "the licence" >LICENSE
    echo "/build/" >.gitignore
    git init -q
    git add LICENSE .gitignore
    git_commit "the tree"
    echo "an executable" >build/static/src/credit-banner
    write_record 1.0.0
    make_archive
}

git_commit() {
    GIT_COMMITTER_DATE="@1500000000 +0000" git -c user.name=packager -c user.email=p@example.org \
        commit -q --allow-empty -a -m "$1"
}

# Writes the build's record as the build writes it when configured from the tree as it is
# now, but with the given label.
write_record() {
    jq -n --arg commit "$(git rev-parse HEAD)" --arg release_label "$1" --arg tree "$tree" '{
        version: "1.0.0",
        release: {commit: $commit, "label": $release_label, time: 1500000000,
            files: ["credit-banner-1.0.0-Linux-x86_64.tar.gz"],
            archive_folder: "credit-banner-1.0.0-Linux-x86_64"},
        components: {program: [
            {path: "bin/credit-banner", mode: "755", source: "\($tree)/build/static/src/credit-banner"},
            {path: "share/doc/credit-banner/LICENSE", mode: "644", source: "\($tree)/LICENSE"}]}}' \
        >build/static/record.json
}

# Makes the archive of the build's files as they are now, and its checksum file.
make_archive() {
    local stage=$BATS_TEST_TMPDIR/stage folder=credit-banner-1.0.0-Linux-x86_64
    rm -rf "$stage"
    mkdir -p "$stage/$folder/bin" "$stage/$folder/share/doc/credit-banner"
    cp build/static/src/credit-banner "$stage/$folder/bin/"
    cp LICENSE "$stage/$folder/share/doc/credit-banner/"
    tar --create --gzip --file="build/static/$folder.tar.gz" --directory="$stage" --mtime=@1500000000 \
        --sort=name --owner=0 --group=0 "$folder"
    (cd build/static && sha256sum "$folder.tar.gz" >"$folder.tar.gz.sha256")
}

archive=build/static/credit-banner-1.0.0-Linux-x86_64.tar.gz

as_made() { :; }
executable_touched() { touch -d "@1600000000" build/static/src/credit-banner; }
archive_touched_back() { touch -d "@1400000000" "$archive"; }
new_commit() { git_commit "another commit"; }
uncommitted_edit_of_licence() { echo "an edit" >>LICENSE; }
staged_edit_of_licence() {
    echo "an edit" >>LICENSE
    git add LICENSE
}
# The build was configured, and its archive made, with the tree modified; then edited
# again.
licence_edited_again() {
    echo "an edit" >>LICENSE
    write_record 1.0.0+modified
    make_archive
    echo "another edit" >>LICENSE
}
executable_linked_anew() { echo "another executable" >build/static/src/credit-banner; }
checksum_of_another() { echo "0000000000000000000000000000000000000000000000000000000000000000  ${archive##*/}" >"$archive.sha256"; }
without_checksum() { rm "$archive.sha256"; }
without_archive() { rm "$archive"; }
dated_otherwise() {
    local stage=$BATS_TEST_TMPDIR/other
    mkdir -p "$stage"
    tar --extract --gzip --file="$archive" --directory="$stage"
    tar --create --gzip --file="$archive" --directory="$stage" --mtime=@1500000001 --sort=name \
        --owner=0 --group=0 credit-banner-1.0.0-Linux-x86_64
    (cd build/static && sha256sum "${archive##*/}" >"${archive##*/}.sha256")
}
holding_more() {
    local stage=$BATS_TEST_TMPDIR/more folder=credit-banner-1.0.0-Linux-x86_64
    mkdir -p "$stage"
    tar --extract --gzip --file="$archive" --directory="$stage"
    echo more >"$stage/$folder/bin/more"
    tar --create --gzip --file="$archive" --directory="$stage" --mtime=@1500000000 --sort=name \
        --owner=0 --group=0 "$folder"
    (cd build/static && sha256sum "${archive##*/}" >"${archive##*/}.sha256")
}

# Each row: what is done to the tree or its build after the archive was made, and whether
# the archive is then still the current one.
changes='
as_made                      current
executable_touched           current
archive_touched_back         current
new_commit                   stale
uncommitted_edit_of_licence  stale
staged_edit_of_licence       stale
licence_edited_again         stale
executable_linked_anew       stale
checksum_of_another          stale
without_checksum             stale
without_archive              stale
dated_otherwise              stale
holding_more                 stale
'

@test "a release archive is current only when it is of the commit and tree checked out" {
    local change expected found n=0 failures=0
    while read -r change expected; do
        [[ -n $change ]] || continue
        n=$((n + 1))
        make_tree "$n"
        "$change"
        found=stale
        archive_current static && found=current
        if [[ $found != "$expected" ]]; then
            echo "$change: the archive is taken as $found, not $expected"
            failures=$((failures + 1))
        fi
    done <<<"$changes"
    ((n > 0 && failures == 0))
}
