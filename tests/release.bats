#!/usr/bin/env bats
# cpack makes each release file of the build, with its checksum file beside it: the same to
# the byte whoever makes it, wherever and whenever, or none at all.
# The build's record names its release files and the time it was configured to date its
# release.

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"

setup_file() {
    : "${BANNER_RELEASE_FILES:?BANNER_RELEASE_FILES must name the release files}"
}

# Packages the build into the given folder, with the given environment assignments; fails,
# showing what cpack said, unless cpack succeeded and left every release file there.
make_release() {
    local folder=$1 name
    shift
    env "$@" "${CPACK_COMMAND:-cpack}" --config "$BANNER_BUILD_DIR/CPackConfig.cmake" \
        -B "$folder" >"$folder.log" 2>&1 || {
        cat "$folder.log"
        return 1
    }
    for name in $BANNER_RELEASE_FILES; do
        [[ -f $folder/$name && -f $folder/$name.sha256 ]] || {
            echo "no $name, or no checksum of it, among:"
            ls "$folder"
            return 1
        }
    done
}

# The archive among the release files: the tarball or the zip.
archive_name() {
    local name
    for name in $BANNER_RELEASE_FILES; do
        if [[ $name == *.tar.gz || $name == *.zip ]]; then
            echo "$name"
        fi
    done
}

# Unpacks the archive in the given folder into a new folder below it, with the tools its
# users have.
unpack_archive() {
    local archive
    archive=$(archive_name)
    mkdir "$1/unpacked"
    if [[ $archive == *.zip ]]; then
        (cd "$1" && unzip -q "$archive" -d unpacked)
    else
        tar -xzf "$1/$archive" -C "$1/unpacked"
    fi
}

# Lists the archive's entries as "mode owner/group time name" (the owner "-" in a zip,
# which has none), in the archive's order, times in UTC.
archive_entries() {
    local archive=$1
    if [[ $archive == *.zip ]]; then
        TZ=UTC unzip -Z -T "$archive" | awk '$3 == "unx" {
            print $1, "-", substr($7, 1, 4) "-" substr($7, 5, 2) "-" substr($7, 7, 2) "T" \
                substr($7, 10, 2) ":" substr($7, 12, 2) ":" substr($7, 14, 2), $8 }'
    else
        TZ=UTC tar -tvzf "$archive" --full-time --numeric-owner | awk '{ print $1, $2, $4 "T" $5, $6 }'
    fi
}

@test "the archive holds the executable, its documentation and licences, and it runs" {
    local archive folder executable licence files
    archive=$(archive_name)
    folder=${archive%.zip}
    folder=${folder%.tar.gz}
    if on_windows; then
        executable=$folder/bin/credit-banner.exe
        licence=$folder/LICENSE.txt
        files=("$executable" "$licence" "$folder"/{README.txt,THIRD-PARTY-NOTICES.txt,credit-banner.cdx.json})
    else
        executable=$folder/bin/credit-banner
        licence=$folder/share/doc/credit-banner/LICENSE
        files=("$executable" "$licence" "$folder/share/man/man1/credit-banner.1"
            "$folder"/share/doc/credit-banner/{THIRD-PARTY-NOTICES.txt,credit-banner.cdx.json})
    fi
    local packages=$BATS_TEST_TMPDIR/packages
    make_release "$packages"
    unpack_archive "$packages"
    [[ $(files_below "$packages/unpacked") == "$(printf '%s\n' "${files[@]}" | LC_ALL=C sort)" ]] || {
        echo "$archive holds:"
        files_below "$packages/unpacked"
        return 1
    }
    cmp "$BANNER_EXE" "$packages/unpacked/$executable"
    cmp "$BANNER_SOURCE_DIR/LICENSE" "$packages/unpacked/$licence"
    BANNER_EXE=$packages/unpacked/$executable run_banner
    assert_banner_run
}

@test "each release file has a checksum file beside it that names it and that sha256sum -c accepts" {
    local packages=$BATS_TEST_TMPDIR/packages name
    make_release "$packages"
    for name in $BANNER_RELEASE_FILES; do
        [[ $(<"$packages/$name.sha256") =~ ^[0-9a-f]{64}\ \ "$name"$ ]] || {
            echo "$name.sha256 holds:"
            cat "$packages/$name.sha256"
            return 1
        }
        (cd "$packages" && sha256sum --check --strict "$name.sha256")
    done
}

@test "a rebuild under another umask, time zone, locale and clock is the same to the byte" {
    local first=$BATS_TEST_TMPDIR/first second=$BATS_TEST_TMPDIR/second name
    (umask 022 && make_release "$first" TZ=UTC LC_ALL=C)
    # Past the two-second steps of a zip's times, so that the clock would show.
    sleep 2.1
    (umask 077 && make_release "$second" TZ=Pacific/Kiritimati LC_ALL=de_DE.UTF-8 LANG=tr_TR.UTF-8)
    for name in $BANNER_RELEASE_FILES; do
        cmp "$first/$name" "$second/$name"
        cmp "$first/$name.sha256" "$second/$name.sha256"
    done
}

@test "every archive entry is in name order, owned by 0, rwxr-xr-x or rw-r--r--, and dated the release" {
    local packages=$BATS_TEST_TMPDIR/packages entries expected_time
    (umask 002 && make_release "$packages")
    entries=$(archive_entries "$packages/$(archive_name)")
    echo "$entries"
    [[ -n $entries ]]
    awk '{ print $4 }' <<<"$entries" | LC_ALL=C sort --check
    expected_time=$(release_time_expected)
    # A zip counts its times in steps of two seconds.
    if on_windows; then
        expected_time=$(((expected_time + 1) / 2 * 2))
    fi
    local mode owner time name expected
    while read -r mode owner time name; do
        case $name in
        */) expected=drwxr-xr-x ;;
        */bin/credit-banner | */bin/credit-banner.exe) expected=-rwxr-xr-x ;;
        *) expected=-rw-r--r-- ;;
        esac
        [[ $mode == "$expected" && ($owner == 0/0 || $owner == -) ]] || {
            echo "$name: $mode $owner, expected $expected, owned by 0"
            return 1
        }
        [[ $(date -u -d "${time/T/ }" +%s) == "$expected_time" ]] || {
            echo "$name is dated $time, not $(date -u -d "@$expected_time" '+%F %T')"
            return 1
        }
    done <<<"$entries"
}

# Prints the time the release must be dated: the SOURCE_DATE_EPOCH the build was configured
# with, else the time of the source tree's last commit, else the start of the version's
# date.
release_time_expected() {
    local time
    if [[ -n ${BANNER_CONFIGURED_SOURCE_DATE_EPOCH-} ]]; then
        time=$BANNER_CONFIGURED_SOURCE_DATE_EPOCH
    elif [[ -e ${BANNER_SOURCE_DIR:?}/.git ]]; then
        time=$(git -C "$BANNER_SOURCE_DIR" log -1 --format=%ct)
    else
        time=$(date -u -d "${BANNER_VERSION_DATE:?}" +%s)
    fi
    echo "$time"
}

@test "the build's release time dates the release, and cpack refuses another, unrun" {
    [[ $BANNER_RELEASE_TIME == "$(release_time_expected)" ]]
    local packages=$BATS_TEST_TMPDIR/packages marker=$BATS_TEST_TMPDIR/marker value
    for value in 1234567890 "$((BANNER_RELEASE_TIME + 1))" "$BANNER_RELEASE_TIME; touch $marker" \
        "\$(touch $marker)" "\`touch $marker\`"; do
        if make_release "$packages" "SOURCE_DATE_EPOCH=$value" >/dev/null; then
            echo "cpack accepted SOURCE_DATE_EPOCH=$value"
            return 1
        fi
        tr -s ' \n' '  ' <"$packages.log" | grep -F "was configured to date its release $BANNER_RELEASE_TIME" >/dev/null || {
            cat "$packages.log"
            return 1
        }
        [[ -z $(find "$packages" -name 'credit-banner*') && ! -e $marker ]] || {
            echo "SOURCE_DATE_EPOCH=$value left a release file, or was run by a shell"
            return 1
        }
    done
    make_release "$packages" "SOURCE_DATE_EPOCH=$BANNER_RELEASE_TIME"
}

@test "the zip's README is for Windows users, with Windows line ends" {
    on_windows || skip "the Linux archives carry the manual page instead"
    local packages=$BATS_TEST_TMPDIR/packages readme phrase archive
    archive=$(archive_name)
    make_release "$packages"
    unpack_archive "$packages"
    readme=$(echo "$packages"/unpacked/*/README.txt)
    # Every line, the last one too, ends with CR LF.
    if [[ $(grep -c $'\r$' "$readme") != "$(wc -l <"$readme")" || $(tail -c 1 "$readme") != "" ]]; then
        echo "README.txt has lines that do not end with CR LF:"
        od -c "$readme" | head -n 20
        return 1
    fi
    for phrase in "credit-banner $BANNER_VERSION" "Program By dovrane" "%ERRORLEVEL%" \
        "certutil -hashfile $archive SHA256" "Get-FileHash $archive" \
        "LICENSE.txt" "THIRD-PARTY-NOTICES.txt" "credit-banner.cdx.json"; do
        tr -d '\r' <"$readme" | grep -F -- "$phrase" >/dev/null || {
            echo "README.txt does not say '$phrase'"
            return 1
        }
    done
    # Not the developer's README: no presets, CI or benchmarks.
    if grep -iE 'preset|cmake|bench' "$readme"; then
        echo "README.txt speaks to developers"
        return 1
    fi
}
