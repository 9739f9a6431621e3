# shellcheck shell=bash
# A checkout of the release scripts, as the source tree under test has them, with release
# files made up for it in its build folder, for the tests of gathering and signing a
# release: the scripts, builds.table and CMakeLists.txt, in $checkout, and this case's
# commit in $commit.

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"

version=$BANNER_VERSION
commit=89abcdef0123456789abcdef0123456789abcdef
checkout=$BATS_TEST_TMPDIR/checkout

# Makes the checkout, and in its build folder the source release, the release files of each
# released build of builds.table, as its record names them, and the image archive, each
# with its checksum file and made from this case's commit. Lists each release file's name,
# one a line, in $BATS_TEST_TMPDIR/made.
make_checkout() {
    mkdir -p "$checkout/scripts"
    cp "$BANNER_SOURCE_DIR"/scripts/{gather-release,sign-release,build-table.bash,project.bash} "$checkout/scripts/"
    cp "$BANNER_SOURCE_DIR"/{builds.table,CMakeLists.txt} "$checkout/"
    : >"$BATS_TEST_TMPDIR/made"
    make_source_release "$commit"
    make_build_releases "$commit"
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

# For each released build, a file of each of its formats, which its record names, made from
# the given commit.
make_build_releases() {
    local build formats format names
    while IFS='|' read -r build formats; do
        [[ -n $formats ]] || continue
        mkdir -p "$checkout/build/$build"
        names=()
        for format in $formats; do
            names+=("release-of-$build.$format")
            head -c 4096 /dev/urandom >"$checkout/build/$build/release-of-$build.$format"
            release_file_made "$checkout/build/$build" "release-of-$build.$format"
        done
        jq -n --arg version "$version" --arg commit "$1" '{$version, release: {$commit, files: $ARGS.positional}}' \
            --args "${names[@]}" >"$checkout/build/$build/record.json"
    done < <(source "$checkout/scripts/build-table.bash" && table_select builds build formats)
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
