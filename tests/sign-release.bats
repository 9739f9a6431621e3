#!/usr/bin/env bats
# scripts/sign-release lists the gathered release files in SHA256SUMS and signs that with
# minisign, the same bytes for the same key and files; where it cannot, it fails loudly
# and leaves neither. The two commands the README gives a user to verify a download pass
# for the release as it was signed, and fail for any change to it. The keys are made for
# the test.

# shellcheck source=tests/release-checkout.bash
source "$BATS_TEST_DIRNAME/release-checkout.bash"

setup_file() {
    export keys=$BATS_FILE_TMPDIR/keys
    mkdir -p "$keys"
    make_key releaser
    make_key protected "long password"
    make_key another
}

setup() {
    require_tool minisign && require_tool sha256sum && require_tool jq && require_tool faketime && require_tool git && require_tool flock
    make_checkout
}

# Makes a minisign key pair, keys/NAME.key and keys/NAME.pub, protected by the password
# given, or by none.
make_key() {
    if (($# > 1)); then
        printf '%s\n%s\n' "$2" "$2" | minisign -G -s "$keys/$1.key" -p "$keys/$1.pub" >/dev/null 2>&1
    else
        minisign -G -W -s "$keys/$1.key" -p "$keys/$1.pub" >/dev/null 2>&1
    fi
}

# Signs the folder with the given key, its password (if any) on standard input.
sign() {
    local folder=$1 key=$2
    shift 2
    CREDIT_BANNER_SIGNING_KEY=$keys/$key.key "$checkout/scripts/sign-release" "$folder" "$@"
}

# What a user downloads: a copy of the signed release, and the project's public key.
download() {
    local download=$BATS_TEST_TMPDIR/download-$1
    rm -rf "$download"
    cp -r "$checkout/build/release" "$download"
    cp "$keys/releaser.pub" "$download/minisign.pub"
    echo "$download"
}

# The README's two commands, run in the download's folder.
verify_download() {
    (cd "$1" && minisign -Vm SHA256SUMS -p minisign.pub && sha256sum -c --ignore-missing SHA256SUMS)
}

@test "the README gives the commands the tests verify a download with" {
    grep -qF 'minisign -Vm SHA256SUMS -p minisign.pub' "$BANNER_SOURCE_DIR/README.md"
    grep -qF 'sha256sum -c --ignore-missing SHA256SUMS' "$BANNER_SOURCE_DIR/README.md"
}

@test "a gathered and signed release lists every release file, and verifies as the README says" {
    local release=$checkout/build/release download
    gather
    sign "$release" releaser </dev/null
    # Every release file made, each once, in name order, and nothing else.
    diff <(LC_ALL=C sort "$BATS_TEST_TMPDIR/made") <(sed 's/^[0-9a-f]\{64\}  //' "$release/SHA256SUMS")
    download=$(download good)
    run verify_download "$download"
    [[ $status -eq 0 && $output == *"Trusted comment: credit-banner $version, commit $commit"* ]] || {
        echo "status $status: $output"
        return 1
    }
    # A user who downloads only the file they want verifies it alone.
    find "$download" -name 'credit-banner*' ! -name "credit-banner_${version}_amd64.deb" -delete
    run verify_download "$download"
    [[ $status -eq 0 && $output == *"credit-banner_${version}_amd64.deb: OK"* ]]
}

# Each row: a change to what the user downloaded, made by the function of that name, after
# which the README's verification must fail.
tamperings='
changed_release_file
changed_checksum
added_checksum
signed_by_another_key
without_signature
without_checksums
without_any_release_file
'
changed_release_file() { change_byte "$1/credit-banner-$version-win64.zip" 100; }
changed_checksum() { sed -i '1{s/^0/x/;s/^[1-9a-f]/0/;s/^x/1/}' "$1/SHA256SUMS"; }
added_checksum() { (cd "$1" && echo planted >planted && sha256sum planted >>SHA256SUMS); }
signed_by_another_key() {
    cp -r "$checkout/build/release" "$BATS_TEST_TMPDIR/another"
    sign "$BATS_TEST_TMPDIR/another" another </dev/null >/dev/null 2>&1
    cp "$BATS_TEST_TMPDIR/another/SHA256SUMS.minisig" "$1/"
}
without_signature() { rm "$1/SHA256SUMS.minisig"; }
without_checksums() { rm "$1/SHA256SUMS"; }
without_any_release_file() { find "$1" -name 'credit-banner*' -delete; }

@test "the README's verification fails for each change to the signed release" {
    local change download
    gather
    sign "$checkout/build/release" releaser </dev/null
    while read -r change; do
        [[ -n $change ]] || continue
        download=$(download "$change")
        verify_download "$download" >/dev/null 2>&1
        "$change" "$download"
        if verify_download "$download" >"$BATS_TEST_TMPDIR/said" 2>&1; then
            echo "$change: the download still verifies"
            cat "$BATS_TEST_TMPDIR/said"
            return 1
        fi
    done <<<"$tamperings"
}

@test "the same key and files give the same signature, at another time, with a password or without" {
    local release=$checkout/build/release
    gather
    for key in releaser protected; do
        sign "$release" "$key" <<<"long password" >/dev/null 2>&1
        cp "$release/SHA256SUMS" "$BATS_TEST_TMPDIR/sums-$key"
        cp "$release/SHA256SUMS.minisig" "$BATS_TEST_TMPDIR/signature-$key"
        faketime -f '+400d' env CREDIT_BANNER_SIGNING_KEY="$keys/$key.key" \
            "$checkout/scripts/sign-release" "$release" <<<"long password" >/dev/null 2>&1
        cmp "$BATS_TEST_TMPDIR/sums-$key" "$release/SHA256SUMS"
        cmp "$BATS_TEST_TMPDIR/signature-$key" "$release/SHA256SUMS.minisig"
        minisign -Vm "$release/SHA256SUMS" -p "$keys/$key.pub" >/dev/null
    done
}

# Each row: a condition that signing must fail in, set up by the function of that name,
# and what the failure must say. Each fills case_env with assignments for env, names the
# key in case_key, and gives the password on standard input from case_password.
broken_signings='
without_key_variable     CREDIT_BANNER_SIGNING_KEY must name
without_key_file         which is no file this user can read
without_password         minisign could not sign
with_wrong_password      Wrong password for that key
without_minisign         minisign not found
without_sha256sum        sha256sum not found
with_another_key         does not verify with the repository'"'"'s minisign.pub
with_key_in_repository   lies in the repository
without_source_release   holds no source release
with_unrecorded_commit   records no commit and time
with_failing_verification  is not one whole release of commit
with_sha256sum_standin   No Debian package holds
with_minisign_standin    No Debian package holds
'
tools_except() {
    commands_except "$BATS_TEST_TMPDIR/tools" "$@"
    case_env+=("PATH=$BATS_TEST_TMPDIR/tools")
}
without_key_variable() { case_key=""; }
without_key_file() { case_key=$keys/missing.key; }
without_password() { case_key=$keys/protected.key case_password=""; }
with_wrong_password() { case_key=$keys/protected.key case_password="wrong password"; }
without_minisign() { tools_except minisign; }
without_sha256sum() { tools_except sha256sum; }
with_another_key() {
    cp "$keys/releaser.pub" "$checkout/minisign.pub"
    case_key=$keys/another.key
}
with_key_in_repository() {
    cp "$keys/releaser.key" "$checkout/build/"
    case_key=$checkout/build/releaser.key
}
without_source_release() { rm "$1/credit-banner-$version.tar.gz"; }
# A source release made of a copy of the files, where git archive filled nothing in.
# shellcheck disable=SC2016  # git's placeholder
with_unrecorded_commit() {
    make_source_release '$Format:%H' && cp "$checkout/build/source/credit-banner-$version.tar.gz" "$1/"
}
with_failing_verification() { echo fail >"$BATS_TEST_TMPDIR/verdict"; }
# A stand-in for the tool, put first on PATH, that prints what it is given to print.
standin() {
    mkdir -p "$BATS_TEST_TMPDIR/standins"
    printf '#!/bin/sh\n%s\n' "$2" >"$BATS_TEST_TMPDIR/standins/$1"
    chmod +x "$BATS_TEST_TMPDIR/standins/$1"
    case_env+=("PATH=$BATS_TEST_TMPDIR/standins:$PATH")
}
# shellcheck disable=SC2016  # the stand-ins are written as they run
with_sha256sum_standin() { standin sha256sum 'for f; do printf "%064d  %s\n" 0 "$f"; done'; }
# shellcheck disable=SC2016
with_minisign_standin() { standin minisign 'case "$1" in -V) exit 0;; *) exec /usr/bin/minisign "$@";; esac'; }

@test "signing that cannot be done fails loudly, and leaves no checksum list or signature" {
    local change message release=$checkout/build/release gathered=$BATS_TEST_TMPDIR/gathered
    gather "$gathered" >/dev/null
    while read -r change message; do
        [[ -n $change ]] || continue
        rm -rf "$release" "$BATS_TEST_TMPDIR/tools" "$BATS_TEST_TMPDIR/standins" "$checkout/minisign.pub" \
            "$BATS_TEST_TMPDIR/verdict"
        cp -r "$gathered" "$release"
        sign "$release" releaser </dev/null >/dev/null 2>&1
        [[ -f $release/SHA256SUMS.minisig ]]
        case_env=() case_key=$keys/releaser.key case_password=""
        "$change" "$release"
        run env "${case_env[@]}" CREDIT_BANNER_SIGNING_KEY="$case_key" \
            "$checkout/scripts/sign-release" "$release" <<<"$case_password"
        [[ $status -ne 0 && $output == *"$message"* ]] || {
            echo "$change: status $status, said: $output"
            return 1
        }
        [[ ! -e $release/SHA256SUMS && ! -e $release/SHA256SUMS.minisig ]] || {
            echo "$change left: $(find "$release" -name 'SHA256SUMS*')"
            return 1
        }
    done <<<"$broken_signings"
}

@test "a signature the repository's minisign.pub verifies is made" {
    cp "$keys/releaser.pub" "$checkout/minisign.pub"
    gather
    run sign "$checkout/build/release" releaser </dev/null
    [[ $status -eq 0 && $output != *"has no minisign.pub"* ]]
    minisign -Vm "$checkout/build/release/SHA256SUMS" -p "$checkout/minisign.pub" >/dev/null
}


@test "the release is verified before it is signed, and verified again, signed, with the signer's public key" {
    local release=$checkout/build/release
    gather >/dev/null
    : >"$BATS_TEST_TMPDIR/verified"
    sign "$release" releaser </dev/null >/dev/null 2>&1
    mapfile -t calls <"$BATS_TEST_TMPDIR/verified"
    [[ ${#calls[@]} -eq 2 && ${calls[0]} == "--commit $commit $release" &&
        ${calls[1]} == "--commit $commit --public-key "*"/signer.pub $release" ]] || {
        printf 'verify-release was called with:\n%s\n' "$(cat "$BATS_TEST_TMPDIR/verified")"
        return 1
    }
    # The public key it verified with was the signer's, and is gone.
    [[ ! -e ${calls[1]#*--public-key } ]]
}

@test "a signature the repository's minisign.pub does not verify is refused, even where the verifier passes" {
    cp "$keys/another.pub" "$checkout/minisign.pub"
    gather >/dev/null
    run sign "$checkout/build/release" releaser </dev/null
    [[ $status -ne 0 && $output == *"does not verify with the repository's minisign.pub"* ]]
    [[ ! -e $checkout/build/release/SHA256SUMS && ! -e $checkout/build/release/SHA256SUMS.minisig ]]
}

@test "told the public key to sign for, it checks the signature with that key in place of the repository's" {
    local release=$checkout/build/release
    cp "$keys/another.pub" "$checkout/minisign.pub"
    gather >/dev/null
    CREDIT_BANNER_SIGNING_KEY=$keys/releaser.key run "$checkout/scripts/sign-release" --public-key "$keys/releaser.pub" "$release" </dev/null
    [[ $status -eq 0 ]] || {
        echo "status $status, said: $output"
        return 1
    }
    minisign -Vm "$release/SHA256SUMS" -p "$keys/releaser.pub" >/dev/null
    tail -n 1 "$BATS_TEST_TMPDIR/verified" | grep -qx -- "--commit $commit --public-key $keys/releaser.pub $release"
}

@test "two signs of one folder at once leave its SHA256SUMS and signature, as one alone does" {
    local release=$checkout/build/release first
    gather >/dev/null
    echo slow >"$BATS_TEST_TMPDIR/verdict"
    sign "$release" releaser </dev/null >"$BATS_TEST_TMPDIR/first" 2>&1 &
    first=$!
    sleep 0.3
    run sign "$release" releaser </dev/null
    wait "$first" || {
        cat "$BATS_TEST_TMPDIR/first"
        return 1
    }
    [[ $status -eq 0 ]] || {
        echo "the second sign: status $status, said: $output"
        return 1
    }
    minisign -Vm "$release/SHA256SUMS" -p "$keys/releaser.pub" >/dev/null
    (cd "$release" && sha256sum --check --strict --quiet SHA256SUMS)
}
