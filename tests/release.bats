#!/usr/bin/env bats
# cpack makes the build's release files as their users know them
# (packaging/release-contract/): their names, the checksum file beside each, the folder and
# listing of the archive, every entry dated the release's time; the same to the byte whoever makes
# them, wherever and whenever, or none at all.

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"
# shellcheck source=tests/contract.bash
source "$BATS_TEST_DIRNAME/contract.bash"

setup_file() {
    [[ -n $(contract_release_files) ]] || {
        echo "the release contract names no release file of $BANNER_BUILD" >&2
        return 1
    }
}

# Packages the build into the given folder, with the given environment assignments; fails,
# showing what cpack said, unless cpack succeeded and left every release file of the
# contract there, each with its checksum file.
make_release() {
    local folder=$1 name
    shift
    env "$@" "${CPACK_COMMAND:-cpack}" --config "$BANNER_BUILD_DIR/CPackConfig.cmake" \
        -B "$folder" >"$folder.log" 2>&1 || {
        cat "$folder.log"
        return 1
    }
    while read -r name; do
        [[ -f $folder/$name && -f $folder/$name.sha256 ]] || {
            echo "no $name, or no checksum of it, among:"
            ls "$folder"
            return 1
        }
    done < <(contract_release_files)
    verify_made "$folder"
}

# Fails, showing what it said, unless scripts/verify-release finds the build's release
# files in the folder, with their checksum files, one release of this build.
verify_made() {
    local folder=$1 name
    mkdir "$folder.verified"
    while read -r name; do
        ln "$folder/$name" "$folder/$name.sha256" "$folder.verified/"
    done < <(contract_release_files)
    "$BANNER_SOURCE_DIR/scripts/verify-release" --build "$BANNER_BUILD" "$folder.verified" || {
        echo "scripts/verify-release finds the release files made in $folder faulty (above)"
        return 1
    }
    rm -r "$folder.verified"
}

# Lists the archive as "<type and mode>|<owner>|<path>|<time>" lines (a zip has no owner),
# in the archive's order, times in UTC, with the tools its users have.
archive_listing() {
    local archive=$1
    if [[ $archive == *.zip ]]; then
        # A zip's path is taken for a pattern: it is given by name, from its folder.
        (cd "$(dirname "$archive")" && TZ=UTC unzip -Z -T "$(basename "$archive")") | awk '$3 == "unx" {
            print $1 "|" $8 "|" substr($7, 1, 4) "-" substr($7, 5, 2) "-" substr($7, 7, 2) " " \
                substr($7, 10, 2) ":" substr($7, 12, 2) ":" substr($7, 14, 2) }'
    else
        TZ=UTC tar --list --verbose --full-time --gzip --file="$archive" |
            awk '{ print $1 "|" $2 "|" $6 "|" $4 " " $5 }'
    fi
}

# Prints the contract's listing of the archive, "<type and mode>|<owner>|<path>|<time>",
# every entry dated the given time.
archive_listing_expected() {
    local time=$1
    contract_archive_rows | awk -F '|' -v zip="$([[ $(contract_archive) == *.zip ]] && echo 1)" -v time="$time" '
        zip { print $1 "|" $2 "|" time; next }
        { print $1 "|" $2 "|" $3 "|" time }'
}

# Prints the build's own file that the archive's file at the given path is, by its name.
build_file_of() {
    case ${1##*/} in
    credit-banner | credit-banner.exe) echo "$BANNER_EXE" ;;
    LICENSE | LICENSE.txt) echo "$BANNER_SOURCE_DIR/LICENSE" ;;
    credit-banner.1) echo "${BANNER_MAN_PAGE:?}" ;;
    README.txt) echo "$BANNER_BUILD_DIR/README.txt" ;;
    THIRD-PARTY-NOTICES.txt | credit-banner.cdx.json) echo "$BANNER_NOTICES/${1##*/}" ;;
    *) return 1 ;;
    esac
}

@test "the release files are named as their users know them, each beside its checksum file's one line" {
    local packages=$BATS_TEST_TMPDIR/packages name hash contracted
    make_release "$packages"
    # Those, and besides only CPack's own account of what it staged, and its work folder.
    contracted=$(contract_release_files | sed 'p; s/$/.sha256/' | LC_ALL=C sort)
    [[ $(find "$packages" -mindepth 1 -maxdepth 1 -not -name cpack-stage.json -not -name _CPack_Packages \
        -printf '%f\n' | LC_ALL=C sort) == "$contracted" ]] || {
        echo "expected only:"
        echo "$contracted"
        echo "found:"
        ls "$packages"
        return 1
    }
    while read -r name; do
        hash=$(sha256sum <"$packages/$name" | cut -d' ' -f1)
        cmp "$packages/$name.sha256" <(contract_line checksum "<sha256>=$hash" "<release file>=$name") || {
            echo "$name.sha256 holds:"
            od -c "$packages/$name.sha256"
            return 1
        }
        (cd "$packages" && sha256sum --check --strict "$name.sha256")
    done < <(contract_release_files)
}

@test "the archive holds its folder and listing, each entry dated the release; its files are the build's, and it runs" {
    local packages=$BATS_TEST_TMPDIR/packages archive listed contracted time unpacked
    archive=$(contract_archive)
    (umask 002 && make_release "$packages")
    time=$(release_time_expected)
    # A zip counts its times in steps of two seconds, and zip rounds up.
    [[ $archive == *.zip ]] && time=$(((time + 1) / 2 * 2))
    listed=$(archive_listing "$packages/$archive")
    contracted=$(archive_listing_expected "$(date -u -d "@$time" '+%F %T')")
    [[ $listed == "$contracted" ]] || {
        diff <(echo "$contracted") <(echo "$listed")
        return 1
    }

    unpacked=$BATS_TEST_TMPDIR/unpacked
    mkdir "$unpacked"
    if [[ $archive == *.zip ]]; then
        (cd "$packages" && unzip -q "$archive" -d "$unpacked")
    else
        tar --extract --gzip --file="$packages/$archive" --directory="$unpacked"
    fi
    local path line_ends rest checked=0
    while IFS='|' read -r path line_ends; do
        [[ $path == */ ]] && continue
        cmp "$(build_file_of "$path")" "$unpacked/$path"
        if [[ $line_ends == "CR LF" ]]; then
            # Every line, the last one too, ends with CR LF.
            [[ $(grep -c $'\r$' "$unpacked/$path") == "$(wc -l <"$unpacked/$path")" &&
                $(tail -c 1 "$unpacked/$path") == "" ]] || {
                echo "$path has lines that do not end with CR LF:"
                od -c "$unpacked/$path" | head -n 20
                return 1
            }
        fi
        # A manual page declares the section its folder puts it in.
        if [[ $path =~ /man([0-9])/[^/]+\.([0-9])$ ]]; then
            [[ ${BASH_REMATCH[1]} == "${BASH_REMATCH[2]}" ]]
            rest=$(MANWIDTH=80 man -l "$unpacked/$path" 2>/dev/null | head -n 1)
            [[ $rest == "CREDIT-BANNER(${BASH_REMATCH[1]})"* ]] || {
                echo "$path is not a page of section ${BASH_REMATCH[1]}: $rest"
                return 1
            }
        fi
        checked=$((checked + 1))
    done < <(contract_archive_rows | awk -F '|' -v zip="$([[ $archive == *.zip ]] && echo 1)" \
        '{ print (zip ? $2 "|" $4 : $3 "|") }')
    ((checked > 0))
    BANNER_EXE=$(echo "$unpacked"/*/bin/credit-banner*) run_banner
    assert_banner_run
}

@test "a rebuild under another umask, time zone, locale and clock is the same to the byte" {
    local first=$BATS_TEST_TMPDIR/first second=$BATS_TEST_TMPDIR/second name
    (umask 022 && make_release "$first" TZ=UTC LC_ALL=C)
    # Past the two-second steps of a zip's times, so that the clock would show.
    sleep 2.1
    (umask 077 && make_release "$second" TZ=Pacific/Kiritimati LC_ALL=de_DE.UTF-8 LANG=tr_TR.UTF-8)
    while read -r name; do
        cmp "$first/$name" "$second/$name"
        cmp "$first/$name.sha256" "$second/$name.sha256"
    done < <(contract_release_files)
}

@test "the build's release time is the one git or SOURCE_DATE_EPOCH gives, and cpack refuses another, unrun" {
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

@test "the zip's README is for Windows users" {
    on_windows || skip "the Linux archives carry the manual page instead"
    local packages=$BATS_TEST_TMPDIR/packages readme phrase archive installer
    archive=$(contract_archive)
    installer=$(contract_release_files | grep -E '\.msi$')
    make_release "$packages"
    mkdir "$packages/unpacked"
    (cd "$packages" && unzip -q "$archive" -d unpacked)
    readme=$packages/unpacked/${archive%.zip}/README.txt
    for phrase in "credit-banner $(label_of_tree)" "Program By dovrane" "%ERRORLEVEL%" \
        "certutil -hashfile $archive SHA256" "Get-FileHash $archive" \
        "msiexec /i $installer /qn" "msiexec /x $installer /qn" "Settings > Apps" \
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
