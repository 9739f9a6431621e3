#!/usr/bin/env bats
# `cmake --install` puts the executable in bin/ and its documentation and licences beside it.

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"

# The files of an install, with the licence notices and SBOM of the code linked into it
# in a released build.
expected_files() {
    {
        local documents=share/doc/credit-banner/
        if on_windows; then
            printf '%s\n' README.txt LICENSE.txt bin/credit-banner.exe
            documents=""
        else
            printf '%s\n' bin/credit-banner share/man/man1/credit-banner.1 share/doc/credit-banner/LICENSE
        fi
        if [[ ${BANNER_RELEASED:?} == yes ]]; then
            printf "$documents%s\n" THIRD-PARTY-NOTICES.txt credit-banner.cdx.json
        fi
    } | LC_ALL=C sort
}

@test "an install, stripped or not, holds the executable and its documentation, and it runs" {
    local strip prefix executable
    for strip in "" --strip; do
        prefix=$BATS_TEST_TMPDIR/prefix${strip}
        "${CMAKE_COMMAND:-cmake}" --install "$BANNER_BUILD_DIR" --prefix "$prefix" $strip >/dev/null 2>"$err"
        # A strip that cannot read the executable only complains: the install still succeeds.
        assert_empty "$err"
        if [[ $(files_below "$prefix") != "$(expected_files)" ]]; then
            echo "install ${strip:-without --strip} holds:"
            files_below "$prefix"
            return 1
        fi
        # As shipped: the executable rwxr-xr-x, every other file rw-r--r--.
        local file mode
        while read -r file; do
            mode=644
            [[ $file == bin/* ]] && mode=755
            [[ $(stat -c %a "$prefix/$file") == "$mode" ]] || {
                echo "$file has mode $(stat -c %a "$prefix/$file"), expected $mode"
                return 1
            }
        done < <(files_below "$prefix")
        executable=$(ls "$prefix"/bin/credit-banner*)
        BANNER_EXE=$executable run_banner
        assert_banner_run
    done
}
