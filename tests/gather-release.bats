#!/usr/bin/env bats
# scripts/gather-release gathers every release file of the version into one folder, for
# signing: each released build's release files, as its record names them, the source
# release and the image archive, each with its checksum file, which it must match, and all
# made from the one commit that the source release records; otherwise it gathers nothing.

# shellcheck source=tests/release-checkout.bash
source "$BATS_TEST_DIRNAME/release-checkout.bash"

setup() {
    require_tool jq && require_tool sha256sum
    make_checkout
}

@test "every release file of the version is gathered, with its checksum file" {
    run gather
    [[ $status -eq 0 ]] || {
        echo "$output"
        return 1
    }
    diff <(sed 'p;s/$/.sha256/' "$BATS_TEST_TMPDIR/made" | LC_ALL=C sort) <(find "$checkout/build/release" -mindepth 1 -printf '%f\n' | LC_ALL=C sort)
    (cd "$checkout/build/release" && cat ./*.sha256 | sha256sum --check --strict --quiet)
}

# Each row: what is wrong with the release files, made by the function of that name, and
# what gathering them must say.
broken_releases='
without_build_record     has no record
with_changed_file        does not match its checksum file
with_build_of_other_commit  not 89abcdef0123456789abcdef0123456789abcdef, which the source release records
with_image_of_other_commit  not 89abcdef0123456789abcdef0123456789abcdef, which the source release records
without_image            there is no image archive
without_source_release_made  there is no source release
with_folder_not_empty    already holds files
'
without_build_record() { rm "$checkout/build/static-s390x/record.json"; }
with_changed_file() { echo more >>"$checkout/build/static-armel/release-of-static-armel.rpm"; }
with_build_of_other_commit() {
    jq '.release.commit = "1111111111111111111111111111111111111111"' "$checkout/build/windows/record.json" >"$BATS_TEST_TMPDIR/record"
    mv "$BATS_TEST_TMPDIR/record" "$checkout/build/windows/record.json"
}
with_image_of_other_commit() { make_image 1111111111111111111111111111111111111111; }
without_image() { rm "$checkout/build/image/credit-banner-$version-oci.tar"; }
without_source_release_made() { rm "$checkout/build/source/credit-banner-$version.tar.gz"; }
with_folder_not_empty() { mkdir -p "$checkout/build/release" && touch "$checkout/build/release/mine"; }

@test "release files that are missing, changed or of another commit are not gathered" {
    local change message
    while read -r change message; do
        [[ -n $change ]] || continue
        rm -rf "$checkout"
        make_checkout
        "$change"
        run gather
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
