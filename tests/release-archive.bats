#!/usr/bin/env bats
# The release archive unpacks anywhere into a program that runs, has its checksum file
# beside it, and comes out the same to the byte whoever rebuilds it, wherever and whenever.

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"

setup_file() {
    : "${BANNER_ARCHIVE:?BANNER_ARCHIVE must name the release archive}"
}

# Packages the build into the given folder, with the given environment assignments.
make_archive() {
    local folder=$1
    shift
    env "$@" "${CPACK_COMMAND:-cpack}" --config "$BANNER_BUILD_DIR/CPackConfig.cmake" \
        -B "$folder" >"$folder.log" 2>&1 || {
        cat "$folder.log"
        return 1
    }
    [[ -f $folder/$BANNER_ARCHIVE ]] || {
        echo "no $BANNER_ARCHIVE among:"
        ls "$folder"
        return 1
    }
}

# Unpacks the archive in the given folder into a new folder below it, in UTC.
unpack() {
    mkdir "$1/unpacked"
    (cd "$1/unpacked" && TZ=UTC "${CMAKE_COMMAND:-cmake}" -E tar xf "../$BANNER_ARCHIVE")
}

# Lists the archive's entries as "mode owner group name", in the archive's order.
archive_entries() {
    "${CMAKE_COMMAND:-cmake}" -E tar tvf "$1" | awk '{ print $1, $3, $4, $NF }'
}

@test "the release archive holds the executable and its documentation, and it runs" {
    local name=${BANNER_ARCHIVE%.zip} executable documentation
    name=${name%.tar.gz}
    if on_windows; then
        executable=$name/bin/credit-banner.exe
        documentation=$name/README.md
    else
        executable=$name/bin/credit-banner
        documentation=$name/share/man/man1/credit-banner.1
    fi
    local packages=$BATS_TEST_TMPDIR/packages
    make_archive "$packages"
    unpack "$packages"

    local expected_files
    expected_files=$(printf '%s\n' "$executable" "$documentation" | LC_ALL=C sort)
    [[ $(files_below "$packages/unpacked") == "$expected_files" ]] || {
        echo "$BANNER_ARCHIVE holds:"
        files_below "$packages/unpacked"
        return 1
    }

    BANNER_EXE=$packages/unpacked/$executable run_banner
    assert_banner_run
}

@test "the checksum file beside the archive names it, and sha256sum -c accepts it" {
    local packages=$BATS_TEST_TMPDIR/packages checksum
    make_archive "$packages"
    checksum=$packages/$BANNER_ARCHIVE.sha256
    [[ $(<"$checksum") =~ ^[0-9a-f]{64}\ \ ${BANNER_ARCHIVE//./\\.}$ ]] || {
        echo "$checksum holds:"
        cat "$checksum"
        return 1
    }
    (cd "$packages" && sha256sum --check --strict "$BANNER_ARCHIVE.sha256")
}

@test "a rebuild under another umask, time zone, locale and clock is the same to the byte" {
    local first=$BATS_TEST_TMPDIR/first second=$BATS_TEST_TMPDIR/second
    (umask 022 && make_archive "$first" TZ=UTC LC_ALL=C)
    # Past the two-second steps of a zip's times, so that the clock would show.
    sleep 2.1
    (umask 077 && make_archive "$second" TZ=Pacific/Kiritimati LC_ALL=de_DE.UTF-8 LANG=tr_TR.UTF-8)
    cmp "$first/$BANNER_ARCHIVE" "$second/$BANNER_ARCHIVE"
    cmp "$first/$BANNER_ARCHIVE.sha256" "$second/$BANNER_ARCHIVE.sha256"
}

@test "every entry is in name order, owned by 0, with a fixed mode and the SOURCE_DATE_EPOCH time" {
    local packages=$BATS_TEST_TMPDIR/packages entries
    (umask 002 && make_archive "$packages" SOURCE_DATE_EPOCH=1234567890)
    entries=$(archive_entries "$packages/$BANNER_ARCHIVE")
    echo "$entries"
    awk '{ print $4 }' <<<"$entries" | LC_ALL=C sort --check
    # Executables and folders rwxr-xr-x, other files rw-r--r--.
    if grep -vE '^(drwxr-xr-x 0 0 .*/|-rwxr-xr-x 0 0 .*/bin/credit-banner(\.exe)?|-rw-r--r-- 0 0 .*[^/])$' \
        <<<"$entries"; then
        echo "the entries above have another mode or owner"
        return 1
    fi

    unpack "$packages"
    local name
    while read -r name; do
        [[ $(stat -c %Y "$packages/unpacked/$name") == 1234567890 ]] || {
            echo "$name is not dated SOURCE_DATE_EPOCH: $(stat -c %y "$packages/unpacked/$name")"
            return 1
        }
    done < <(awk '{ print $4 }' <<<"$entries")
}

@test "without SOURCE_DATE_EPOCH, entries are dated from the last commit, or from the version" {
    local packages=$BATS_TEST_TMPDIR/packages expected
    if [[ -e ${BANNER_SOURCE_DIR:?}/.git ]]; then
        expected=$(git -C "$BANNER_SOURCE_DIR" log -1 --format=%ct)
    else
        expected=${BANNER_VERSION_TIME:?}
    fi
    make_archive "$packages" -u SOURCE_DATE_EPOCH
    unpack "$packages"
    [[ $(stat -c %Y "$packages"/unpacked/*/bin) == "$expected" ]]
}

@test "a SOURCE_DATE_EPOCH that is not a number of seconds stops the packaging" {
    local packages=$BATS_TEST_TMPDIR/packages
    if make_archive "$packages" "SOURCE_DATE_EPOCH=yesterday; rm -rf /"; then
        echo "cpack accepted it"
        return 1
    fi
    grep -q "SOURCE_DATE_EPOCH must be a whole number of seconds" "$packages.log"
    [[ ! -e $packages/$BANNER_ARCHIVE ]]
}
