#!/usr/bin/env bats
# scripts/rehearse-release gathers the release files the builds left, signs them with a key
# made for the run and verifies the signed folder, with the verifier and as the README
# tells a user; it fails, naming the step, where any of them fails, skips where a release
# file was not made (which --require-all fails), and leaves no scratch behind. Here the
# release files are made up and the verifier and the source release are stand-ins
# (release-checkout.bash); gather and sign are the real scripts, with the real minisign.

# shellcheck source=tests/release-checkout.bash
source "$BATS_TEST_DIRNAME/release-checkout.bash"

setup() {
    require_tool minisign && require_tool sha256sum && require_tool jq && require_tool git && require_tool flock
    make_checkout
    cp "$BANNER_SOURCE_DIR"/scripts/{rehearse-release,image-machine.bash} "$checkout/scripts/"
    # The source release make_checkout made stands for the one the rehearsal makes.
    # shellcheck disable=SC2016  # the stand-in's code
    printf '#!/bin/sh\necho source-release >>"$BATS_TEST_TMPDIR/sourced"\n' >"$checkout/scripts/source-release"
    chmod +x "$checkout/scripts/source-release"
    # A scratch folder of an odd name: the rehearsal's paths are quoted throughout.
    scratch="$BATS_TEST_TMPDIR/tmp [odd] it's"
    mkdir -p "$scratch"
}

rehearse() {
    run env TMPDIR="$scratch" "$checkout/scripts/rehearse-release" "$@" </dev/null
    echo "$output"
}

@test "a rehearsal gathers, signs and verifies the release, and leaves no scratch" {
    rehearse --require-all
    ((status == 0))
    [[ ${lines[-1]} == "Rehearsal: 1 passed, 0 failed, 0 skipped" ]]
    [[ $(<"$BATS_TEST_TMPDIR/sourced") == source-release ]]
    # The README's commands checked every file the signed list names.
    [[ $output == *"Trusted comment: credit-banner $version, commit $commit"* ]]
    [[ $(grep -c ': OK$' <<<"$output") == $(grep -c . "$BATS_TEST_TMPDIR/made") ]]
    # Gathered, signed, then verified with the rehearsal's own key, in a scratch folder.
    mapfile -t calls <"$BATS_TEST_TMPDIR/verified"
    [[ ${#calls[@]} == 4 && ${calls[0]} == "--commit $commit $scratch/"*/release.partial.* &&
        ${calls[3]} == "--public-key $scratch/"*"/rehearsal.pub $scratch/"*/release ]]
    [[ -z $(ls -A "$scratch") && ! -e $checkout/build/release ]]
}

@test "in a locale whose sha256sum says other words than OK, the rehearsal still reads its verdict" {
    locale -a | grep -qix 'tr_TR.utf8' || skip "the Turkish locale is not installed here (locale -a)"
    run env LC_ALL=tr_TR.UTF-8 TMPDIR="$scratch" "$checkout/scripts/rehearse-release" --require-all </dev/null
    echo "$output"
    [[ $status == 0 && ${lines[-1]} == "Rehearsal: 1 passed, 0 failed, 0 skipped" ]]
}

# Each row: what goes wrong, made by the function of that name, and what the rehearsal
# must say of it.
failures='
refused_by_gather       scripts/gather-release refused the release files
refused_signed          scripts/sign-release could not sign the gathered release
with_scratch_in_repository  scripts/sign-release could not sign the gathered release
tampered_unseen         the README'"'"'s verification of the download failed
with_minisign_standin   its tools are not those of their Debian packages
'
refused_by_gather() { echo fail >"$BATS_TEST_TMPDIR/verdict"; }
# sign-release verifies its signed folder with the signer's key: refused there.
refused_signed() { echo fail-signed >"$BATS_TEST_TMPDIR/verdict"; }
# A key in the repository could be committed: sign-release refuses it.
with_scratch_in_repository() { scratch=$checkout/build/tmp && mkdir -p "$scratch"; }
# A verifier that passes a folder changed after it was signed: the README's commands see it.
tampered_unseen() { echo tamper >"$BATS_TEST_TMPDIR/verdict"; }
# shellcheck disable=SC2016  # the stand-in's code
with_minisign_standin() {
    mkdir -p "$BATS_TEST_TMPDIR/standins"
    printf '#!/bin/sh\nexec /usr/bin/minisign "$@"\n' >"$BATS_TEST_TMPDIR/standins/minisign"
    chmod +x "$BATS_TEST_TMPDIR/standins/minisign"
    case_path=$BATS_TEST_TMPDIR/standins:$PATH
}

@test "a rehearsal whose gather, signing or verification fails fails, naming the step, and leaves no scratch" {
    local change message case_path
    while read -r change message; do
        [[ -n $change ]] || continue
        rm -rf "$checkout" "$BATS_TEST_TMPDIR/verdict" "$BATS_TEST_TMPDIR/standins"
        setup
        case_path=$PATH
        "$change"
        PATH=$case_path rehearse
        [[ $status == 1 && $output == *"FAILED rehearsal: $message"* &&
            ${lines[-1]} == "Rehearsal: 0 passed, 1 failed, 0 skipped" ]] || {
            echo "$change: status $status"
            return 1
        }
        [[ -z $(ls -A "$scratch") && ! -e $checkout/build/release ]] || {
            echo "$change left: $(ls -A "$scratch")"
            return 1
        }
    done <<<"$failures"
}

# Stand-ins for what the image's maker asks of the machine: the user id `id -u` gives, and
# an unshare that makes the namespaces it is asked for.
as_user() {
    mkdir -p "$BATS_TEST_TMPDIR/machine"
    printf '#!/bin/sh\necho %s\n' "$1" >"$BATS_TEST_TMPDIR/machine/id"
    printf '#!/bin/sh\nexit 0\n' >"$BATS_TEST_TMPDIR/machine/unshare"
    chmod +x "$BATS_TEST_TMPDIR/machine/id" "$BATS_TEST_TMPDIR/machine/unshare"
}

@test "where a build's release file or the image was not made, it skips, naming it; with --require-all that fails" {
    local missing
    as_user 0
    for missing in "windows/credit-banner-$version-win64.msi" "image/credit-banner-$version-oci.tar"; do
        rm -rf "$checkout"
        setup
        rm "$checkout/build/$missing"
        PATH=$BATS_TEST_TMPDIR/machine:$PATH rehearse
        [[ $status == 0 && ${lines[0]} == "Skipping rehearsal: build/$missing not made"* &&
            ${lines[-1]} == "Rehearsal: 0 passed, 0 failed, 1 skipped" ]]
        PATH=$BATS_TEST_TMPDIR/machine:$PATH rehearse --require-all
        [[ $status == 1 && ${lines[-1]} == "Rehearsal: 0 passed, 0 failed, 1 skipped" ]]
        [[ ! -s $BATS_TEST_TMPDIR/verified && ! -e $BATS_TEST_TMPDIR/sourced ]]
    done
}

@test "a normal user, who makes no image, skips the rehearsal saying so, and --require-all passes" {
    as_user 1000
    rm "$checkout/build/image/credit-banner-$version-oci.tar"
    PATH=$BATS_TEST_TMPDIR/machine:$PATH rehearse --require-all
    [[ $status == 0 && ${lines[0]} == "Skipping rehearsal: the release holds the image, and this machine makes none: it is made as root"* &&
        ${lines[-1]} == "Rehearsal: 0 passed, 0 failed, 1 skipped" ]]
    [[ ! -s $BATS_TEST_TMPDIR/verified && ! -e $BATS_TEST_TMPDIR/sourced ]]
    # Another missing file is no doing of the machine's.
    rm "$checkout/build/windows/credit-banner-$version-win64.msi"
    PATH=$BATS_TEST_TMPDIR/machine:$PATH rehearse --require-all
    [[ $status == 1 && ${lines[0]} == "Skipping rehearsal: build/windows/credit-banner-$version-win64.msi build/image/"* ]]
}
