# shellcheck shell=bash
# What the tests of the apt and dnf repositories share: the two releases that
# tests/make-repository-releases made for them (CTest names its folder in
# BANNER_REPOSITORY_RELEASES), in $releases, their versions in $first and $later; a
# checkout of the publishing scripts, in $checkout; throwaway OpenPGP keys; and publishing.

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"
# shellcheck source=scripts/build-table.bash
source "$BATS_TEST_DIRNAME/../scripts/build-table.bash"

releases=${BANNER_REPOSITORY_RELEASES:?BANNER_REPOSITORY_RELEASES must name the releases made for these tests: run them with ctest}
checkout=$BATS_TEST_TMPDIR/checkout
keys=$BATS_FILE_TMPDIR/keys

# Skips the case where the releases could not be made here; reads their versions. gpg
# keeps what it reads in a home of the case's own.
require_releases() {
    export GNUPGHOME=$BATS_TEST_TMPDIR/gnupg
    mkdir -p "$GNUPGHOME" && chmod 0700 "$GNUPGHOME"
    if [[ -f $releases/unavailable ]]; then
        skip "no release to publish: $(<"$releases/unavailable")"
    fi
    [[ -f $releases/versions ]] || {
        echo "$releases holds no releases: tests/make-repository-releases failed"
        return 1
    }
    # shellcheck disable=SC2034  # read by the cases
    { read -r first && read -r later; } <"$releases/versions"
}

# Makes a throwaway OpenPGP key pair, in a gpg home of its own: keys/NAME.key, the secret
# key, armoured, with the given passphrase or none, of the given algorithm (ed25519 by
# default); keys/NAME.pub, the public key; and keys/NAME.fingerprint. Each is made before
# the releases' times, as a maintainer's key is.
make_key() {
    local home=$keys/$1.home
    mkdir -p "$home"
    chmod 0700 "$home"
    gpg --homedir "$home" --batch --faked-system-time '1700000000!' --pinentry-mode loopback --passphrase "${2-}" --quick-gen-key "credit-banner test $1 <$1@example.org>" \
        "${3:-ed25519}" sign never 2>/dev/null
    gpg --homedir "$home" --batch --with-colons --list-secret-keys | awk -F: '$1 == "fpr" { print $10; exit }' \
        >"$keys/$1.fingerprint"
    gpg --homedir "$home" --batch --pinentry-mode loopback --passphrase "${2-}" --armor \
        --export-secret-keys >"$keys/$1.key"
    gpg --homedir "$home" --batch --armor --export >"$keys/$1.pub"
    gpgconf --homedir "$home" --kill gpg-agent
}

# The publishing scripts, as the source tree under test has them, and in place of the
# release verifier, which accepts only a whole release of every build, a stand-in that
# accepts the files that match their checksum files, and notes what it was asked, one run
# a line, in $checkout/verified.
make_checkout() {
    mkdir -p "$checkout/scripts" "$checkout/packaging" "$checkout/cmake"
    cp "$BANNER_SOURCE_DIR"/scripts/{publish-repositories,repository-{key,indexes,record}.bash,build-table.bash,caller-settings.bash,read-table,project.bash,release-tools.bash} \
        "$checkout/scripts/"
    cp -r "$BANNER_SOURCE_DIR/cmake/common" "$checkout/cmake/"
    cp -R "$BANNER_SOURCE_DIR/packaging/repositories" "$checkout/packaging/"
    cp "$BANNER_SOURCE_DIR"/{builds.table,CMakeLists.txt} "$checkout/"
    # Copies of a read-only source tree (a source release, as distcheck has it) are read-only
    # too: the test changes its copies, and a normal user must be able to remove them.
    chmod -R u+w "$checkout"
    cat >"$checkout/scripts/verify-release" <<'EOF'
#!/bin/sh
# The tests' stand-in for the release verifier: each file of the folder, the last argument,
# must match its checksum file.
echo "$*" >>"$(dirname "$0")/../verified"
for folder; do :; done
cd "$folder" && for sums in *.sha256; do sha256sum --check --strict --quiet -- "$sums" || exit 1; done
EOF
    chmod +x "$checkout/scripts/verify-release"
}

# Publishes the release of the given version into the given repository folder, signed with
# the given key (releaser by default), its address the folder's own; says nothing unless
# it fails.
publish() {
    local version=$1 repository=$2 key=${3:-releaser}
    CREDIT_BANNER_REPOSITORY_KEY=$keys/$key.key "$checkout/scripts/publish-repositories" \
        --url "file://$repository" "$releases/$version" "$repository" </dev/null >"$BATS_TEST_TMPDIR/publish.log" 2>&1 || {
        cat "$BATS_TEST_TMPDIR/publish.log"
        return 1
    }
}

# Lists every file below a root, and every folder of the program's own, but the package
# managers' own records, logs and caches, which stay.
paths_below() {
    (cd "$1" && find . \( -not -type d -o -name 'credit-banner*' \) |
        grep -vE '^\./(var/lib/(dpkg|rpm|apt|dnf)|var/log|var/cache|root/\.rpmdb)/' | LC_ALL=C sort)
}

# Runs the given executable, which must print the exact banner, nothing on standard error,
# and exit 0.
assert_prints_banner() {
    local status=0
    "$1" >"$BATS_TEST_TMPDIR/banner.out" 2>"$BATS_TEST_TMPDIR/banner.err" || status=$?
    if ((status != 0)) || [[ -s $BATS_TEST_TMPDIR/banner.err ]] ||
        ! cmp "$BATS_TEST_DIRNAME/fixtures/banner.txt" "$BATS_TEST_TMPDIR/banner.out"; then
        echo "$1: exit status $status, said $(<"$BATS_TEST_TMPDIR/banner.err")"
        return 1
    fi
}
