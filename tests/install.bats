#!/usr/bin/env bats
# `cmake --install` puts the executable, its documentation and its licences where the release
# contract says, with their modes.

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"
# shellcheck source=tests/contract.bash
source "$BATS_TEST_DIRNAME/contract.bash"

# The files of an install, "<mode>|<path>" in name order, as the release contract gives them
# beside its archive's listing: those of every build, and in a released build the licence
# notices and SBOM of the code linked into it too.
expected_files() {
    local listing=tarball
    on_windows && listing=zip
    contract_rows "$listing" "type and mode" path installed "<folder>/=" | awk -F '|' -v released="${BANNER_RELEASED:?}" '
        $3 == "all" || ($3 == "released" && released == "yes") { print $1 "|" $2 }' |
        LC_ALL=C sort -t '|' -k 2
}

# Lists the files below a folder as "<mode>|<path>", in name order.
files_with_modes_below() {
    (cd "$1" && find . -type f -printf '%M|%P\n' | LC_ALL=C sort -t '|' -k 2)
}

@test "an install, stripped or not, holds the executable and its documentation, and it runs" {
    local strip prefix executable
    for strip in "" --strip; do
        prefix=$BATS_TEST_TMPDIR/prefix${strip}
        "${CMAKE_COMMAND:-cmake}" --install "$BANNER_BUILD_DIR" --prefix "$prefix" $strip >/dev/null 2>"$err"
        # A strip that cannot read the executable only complains: the install still succeeds.
        assert_empty "$err"
        if [[ $(files_with_modes_below "$prefix") != "$(expected_files)" ]]; then
            echo "install ${strip:-without --strip} holds:"
            files_with_modes_below "$prefix"
            echo "not:"
            expected_files
            return 1
        fi
        executable=$(ls "$prefix"/bin/credit-banner*)
        BANNER_EXE=$executable run_banner
        assert_banner_run
    done
}
