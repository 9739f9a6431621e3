# shellcheck shell=bash
# A checkout of the release scripts, as the source tree under test has them, with release
# files made up for it in its build folder, for the tests of gathering and signing a
# release: a git repository of one commit, this case's, in $commit, holding the scripts,
# what they read (builds.table, CMakeLists.txt, cmake/common/, the release contract), and
# a stand-in for scripts/verify-release, in $checkout. The made-up files are no release
# files that scripts/verify-release would pass (its own tests try it on real ones): the
# stand-in records each call, one line of arguments a call, in $BATS_TEST_TMPDIR/verified,
# and fails, saying so, where $BATS_TEST_TMPDIR/verdict holds "fail", or "fail-signed" and
# it is given a public key; it sleeps a second first where that file holds "slow"; where it
# holds "tamper", a verifier that misses a change, it passes a signed folder after adding a
# byte to its zip.

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"

version=$BANNER_VERSION
checkout=$BATS_TEST_TMPDIR/checkout

# Makes the checkout, and in its build folder the source release, the release files of each
# released build of builds.table, as its record names them, and the image archive, each
# with its checksum file and made from this case's commit. Lists each release file's name,
# one a line, in $BATS_TEST_TMPDIR/made.
make_checkout() {
    mkdir -p "$checkout/scripts" "$checkout/cmake" "$checkout/packaging"
    cp "$BANNER_SOURCE_DIR"/scripts/{gather-release,sign-release,build-table.bash,caller-settings.bash,read-table,project.bash,release-tools.bash} "$checkout/scripts/"
    cp -r "$BANNER_SOURCE_DIR/cmake/common" "$checkout/cmake/"
    cp -r "$BANNER_SOURCE_DIR/packaging/release-contract" "$checkout/packaging/"
    cp "$BANNER_SOURCE_DIR"/{builds.table,CMakeLists.txt} "$checkout/"
    # Copies of a read-only source tree (a source release, as distcheck has it) are read-only
    # too: the test changes its copies, and a normal user must be able to remove them.
    chmod -R u+w "$checkout"
    cat >"$checkout/scripts/verify-release" <<'STAND_IN'
#!/bin/sh
verdict=$(cat "$BATS_TEST_TMPDIR/verdict" 2>/dev/null)
[ "$verdict" != slow ] || sleep 1
echo "$*" >>"$BATS_TEST_TMPDIR/verified"
case "$verdict $*" in
"fail "* | "fail-signed "*--public-key*)
    echo "verify-release: NOT VERIFIED (the stand-in's verdict)"
    exit 1
    ;;
"tamper "*--public-key*)
    for folder; do :; done
    for zip in "$folder"/credit-banner-*-win64.zip; do echo >>"$zip"; done
    ;;
esac
echo "verify-release: verified (the stand-in's verdict)"
STAND_IN
    chmod +x "$checkout/scripts/verify-release"
    (cd "$checkout" && git init -q && git add -A &&
        git -c user.name=releaser -c user.email=r@example.org commit -q -m "the release scripts")
    commit=$(git -C "$checkout" rev-parse HEAD)
    : >"$BATS_TEST_TMPDIR/made"
    : >"$BATS_TEST_TMPDIR/verified"
    make_source_release "$commit"
    make_build_releases
    make_image "$commit"
}

# Writes the checksum file of a release file beside it, as the builds do, and lists it.
release_file_made() {
    (cd "$1" && sha256sum -- "$2" >"$2.sha256")
    echo "$2" >>"$BATS_TEST_TMPDIR/made"
}

# A source release that records the given commit.
make_source_release() {
    local tree=$BATS_TEST_TMPDIR/tree
    mkdir -p "$checkout/build/source" "$tree/credit-banner-$version/cmake/configure"
    echo "$1 1700000000" >"$tree/credit-banner-$version/cmake/configure/exported-commit.txt"
    tar -czf "$checkout/build/source/credit-banner-$version.tar.gz" -C "$tree" "credit-banner-$version"
    release_file_made "$checkout/build/source" "credit-banner-$version.tar.gz"
}

# For each released build, the release files the contract names, made up.
make_build_releases() {
    local build name
    while IFS='|' read -r build name; do
        mkdir -p "$checkout/build/$build"
        head -c 4096 /dev/urandom >"$checkout/build/$build/$name"
        release_file_made "$checkout/build/$build" "$name"
    done < <(source "$checkout/scripts/project.bash" && contract_release_files "$version")
}

# Moves the layout's file of the given name among its blobs, by its digest, and prints that.
into_blob() {
    local digest
    digest=$(sha256sum <"$1/$2" | cut -d' ' -f1)
    mv "$1/$2" "$1/blobs/sha256/$digest"
    echo "$digest"
}

# An image archive: an OCI layout whose index names an image index, whose first image names
# the given commit.
make_image() {
    local layout=$BATS_TEST_TMPDIR/layout manifest image_index
    rm -rf "$layout"
    mkdir -p "$layout/blobs/sha256" "$checkout/build/image"
    jq -n --arg commit "$1" '{annotations: {"org.opencontainers.image.revision": $commit}}' >"$layout/manifest"
    manifest=$(into_blob "$layout" manifest)
    jq -n --arg digest "sha256:$manifest" '{manifests: [{$digest}]}' >"$layout/image-index"
    image_index=$(into_blob "$layout" image-index)
    jq -n --arg digest "sha256:$image_index" '{manifests: [{$digest}]}' >"$layout/index.json"
    tar -cf "$checkout/build/image/credit-banner-$version-oci.tar" -C "$layout" index.json blobs
    release_file_made "$checkout/build/image" "credit-banner-$version-oci.tar"
}

gather() {
    "$checkout/scripts/gather-release" "$@"
}
