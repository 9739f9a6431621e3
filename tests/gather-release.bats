#!/usr/bin/env bats
# scripts/gather-release gathers every release file of the version into one folder, for
# signing: the release files the contract names for each released build, the source
# release of the commit checked out and the image archive, each with its checksum file;
# and puts the folder in place only once scripts/verify-release (here a stand-in, which
# its own tests replace with the real one on real files) passes it as a release of that
# commit; otherwise it gathers nothing. Two runs on one folder take turns.

# shellcheck source=tests/release-checkout.bash
source "$BATS_TEST_DIRNAME/release-checkout.bash"

setup() {
    require_tool jq && require_tool sha256sum && require_tool git && require_tool flock
    make_checkout
}

@test "every release file of the version is gathered, with its checksum file, once the verifier passes it" {
    run gather
    [[ $status -eq 0 ]] || {
        echo "$output"
        return 1
    }
    diff <(sed 'p;s/$/.sha256/' "$BATS_TEST_TMPDIR/made" | LC_ALL=C sort) <(find "$checkout/build/release" -mindepth 1 -printf '%f\n' | LC_ALL=C sort)
    (cd "$checkout/build/release" && cat ./*.sha256 | sha256sum --check --strict --quiet)
    # Verified once, as a release of the commit checked out, in the folder gathered.
    [[ $(grep -c . "$BATS_TEST_TMPDIR/verified") -eq 1 ]]
    grep -qx -- "--commit $commit $checkout/build/release.partial.[A-Za-z0-9]*" "$BATS_TEST_TMPDIR/verified"
}

# Each row: what is wrong with the release files, made by the function of that name, and
# what gathering them must say.
broken_releases='
failing_verification     the release files gathered are not one release of commit
without_release_file     credit-banner-1.0.0-win64.msi, or its checksum file, is missing
without_checksum_file    or its checksum file, is missing
without_image            or its checksum file, is missing
without_source_release_made  there is no source release of commit
with_source_of_other_commit  which is checked out: make it again
with_commit_after_source     which is checked out: make it again
with_replaced_head       which is checked out: make it again
with_folder_not_empty    already holds files
with_tar_standin         No Debian package holds
'
failing_verification() { echo fail >"$BATS_TEST_TMPDIR/verdict"; }
without_release_file() { rm "$checkout/build/windows/credit-banner-$version-win64.msi"; }
without_checksum_file() { rm "$checkout/build/static-s390x/credit-banner_${version}_s390x.deb.sha256"; }
without_image() { rm "$checkout/build/image/credit-banner-$version-oci.tar"; }
without_source_release_made() { rm "$checkout/build/source/credit-banner-$version.tar.gz"; }
with_source_of_other_commit() { make_source_release 1111111111111111111111111111111111111111; }
with_commit_after_source() {
    git -C "$checkout" -c user.name=releaser -c user.email=r@example.org commit -q --allow-empty -m "another"
}
# git replace makes HEAD show another commit's tree; gather reads the commit itself.
with_replaced_head() {
    local other
    other=$(git -C "$checkout" -c user.name=releaser -c user.email=r@example.org commit-tree -m other "HEAD^{tree}")
    git -C "$checkout" replace HEAD "$other"
    make_source_release "$other"
}
with_folder_not_empty() { mkdir -p "$checkout/build/release" && touch "$checkout/build/release/mine"; }
with_tar_standin() {
    mkdir -p "$BATS_TEST_TMPDIR/tools"
    printf '#!/bin/sh\nexec /usr/bin/tar "$@"\n' >"$BATS_TEST_TMPDIR/tools/tar"
    chmod +x "$BATS_TEST_TMPDIR/tools/tar"
    case_path=$BATS_TEST_TMPDIR/tools:$PATH
}

@test "release files that are missing, unverified or of another commit are not gathered" {
    local change message case_path
    while read -r change message; do
        [[ -n $change ]] || continue
        rm -rf "$checkout" "$BATS_TEST_TMPDIR/verdict" "$BATS_TEST_TMPDIR/tools"
        make_checkout
        case_path=$PATH
        "$change"
        PATH=$case_path run gather
        [[ $status -ne 0 && $output == *"$message"* ]] || {
            echo "$change: status $status, said: $output"
            return 1
        }
        if [[ $change == with_folder_not_empty ]]; then
            [[ $(ls "$checkout/build/release") == mine ]]
        else
            [[ ! -e $checkout/build/release ]]
        fi
        [[ -z $(find "$checkout/build" -maxdepth 1 -name 'release.partial*') ]]
    done <<<"$broken_releases"
}

@test "the caller's GIT_* variables do not change the commit gathered" {
    local other=$BATS_TEST_TMPDIR/other
    git init -q "$other"
    git -C "$other" -c user.name=r -c user.email=r@example.org commit -q --allow-empty -m other
    GIT_DIR=$other/.git GIT_WORK_TREE=$other run gather
    [[ $status -eq 0 && $output == *"commit $commit"* ]] || {
        echo "status $status: $output"
        return 1
    }
}

@test "two gathers into one folder at once: one gathers, the other fails touching nothing" {
    echo slow >"$BATS_TEST_TMPDIR/verdict"
    local first second first_status=0 second_status=0
    gather >"$BATS_TEST_TMPDIR/first" 2>&1 &
    first=$!
    gather >"$BATS_TEST_TMPDIR/second" 2>&1 &
    second=$!
    wait "$first" || first_status=$?
    wait "$second" || second_status=$?
    # Whichever takes the lock first gathers; the other then finds the folder gathered.
    local statuses="$first_status $second_status"
    [[ $statuses == "0 1" || $statuses == "1 0" ]] &&
        grep -q "already holds files" "$BATS_TEST_TMPDIR/first" "$BATS_TEST_TMPDIR/second" || {
        echo "statuses $statuses; the first said: $(cat "$BATS_TEST_TMPDIR/first"); the second: $(cat "$BATS_TEST_TMPDIR/second")"
        return 1
    }
    (cd "$checkout/build/release" && cat ./*.sha256 | sha256sum --check --strict --quiet)
    [[ $(find "$checkout/build/release" -mindepth 1 | grep -c .) -eq $((2 * $(grep -c . "$BATS_TEST_TMPDIR/made"))) ]]
    [[ -z $(find "$checkout/build" -maxdepth 1 -name 'release.partial*') ]]
}
