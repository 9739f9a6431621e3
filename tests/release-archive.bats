#!/usr/bin/env bats
# The release archive unpacks anywhere into a program that runs.

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"

@test "the release archive holds the executable and its documentation, and it runs" {
    local name archive executable documentation
    if on_windows; then
        name=credit-banner-${BANNER_VERSION:?}-win64
        archive=$name.zip
        executable=$name/bin/credit-banner.exe
        documentation=$name/README.md
    else
        name=credit-banner-${BANNER_VERSION:?}-Linux-x86_64
        archive=$name.tar.gz
        executable=$name/bin/credit-banner
        documentation=$name/share/man/man1/credit-banner.1
    fi

    "${CPACK_COMMAND:-cpack}" --config "$BANNER_BUILD_DIR/CPackConfig.cmake" \
        -B "$BATS_TEST_TMPDIR/packages" >/dev/null
    [[ -f $BATS_TEST_TMPDIR/packages/$archive ]] || {
        echo "no $archive among:"
        ls "$BATS_TEST_TMPDIR/packages"
        return 1
    }

    local unpacked=$BATS_TEST_TMPDIR/unpacked
    mkdir "$unpacked"
    (cd "$unpacked" && "${CMAKE_COMMAND:-cmake}" -E tar xf "$BATS_TEST_TMPDIR/packages/$archive")
    local expected_files
    expected_files=$(printf '%s\n' "$executable" "$documentation" | LC_ALL=C sort)
    [[ $(files_below "$unpacked") == "$expected_files" ]] || {
        echo "$archive holds:"
        files_below "$unpacked"
        return 1
    }

    BANNER_EXE=$unpacked/$executable run_banner
    assert_banner_run
}
