#!/usr/bin/env bats
# The Windows installer, as a user meets it, under wine, each case in a wine prefix of its
# own: installed silently, the program runs by its name from any folder through the
# machine's PATH; it is listed as Windows lists installed programs; a second install, or
# one over an earlier version, leaves one copy; and uninstalled silently, it leaves nothing
# behind.

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"
# shellcheck source=tests/contract.bash
source "$BATS_TEST_DIRNAME/contract.bash"

setup_file() {
    local tool
    for tool in wineserver msiinfo msibuild; do
        require_tool "$tool" || return
    done
    msi_name=$(contract_release_files | grep -E '\.msi$') || {
        echo "the release contract names no .msi of $BANNER_BUILD"
        return 1
    }
    local release=$BATS_FILE_TMPDIR/release
    "${CPACK_COMMAND:-cpack}" --config "$BANNER_BUILD_DIR/CPackConfig.cmake" -B "$release" \
        >"$release.log" 2>&1 || {
        cat "$release.log"
        return 1
    }
    export MSI=$release/$msi_name
    # Each case copies this one, fresh and never used.
    WINEPREFIX=$BATS_FILE_TMPDIR/prefix "$BATS_TEST_DIRNAME/make-wine-prefix" "${emulator[@]}"
}

teardown() {
    [[ -z ${prefix_made-} ]] || wineserver --kill >/dev/null 2>&1 || true
}

# Gives the case a fresh wine prefix, and starts wine in it once, so that what wine changes
# when it first starts is done before anything is compared.
fresh_prefix() {
    export WINEPREFIX=$BATS_TEST_TMPDIR/prefix
    unset WINEPATH
    cp -a "$BATS_FILE_TMPDIR/prefix" "$WINEPREFIX"
    prefix_made=yes
    run_batch_line 'credit-banner > out.txt 2> err.txt'
    check_found no
}

# Runs msiexec with the given arguments, silently, and waits for wine to end and write its
# registry to the prefix, where the checks read it.
msiexec() {
    status=0
    "${emulator[@]}" msiexec "$@" /qn </dev/null >"$BATS_TEST_TMPDIR/msiexec.log" 2>&1 || status=$?
    wineserver --wait
}

# Runs one line of a batch file in a new folder of its own, where nothing else is, and
# leaves in $status the %ERRORLEVEL% after it: 7 before it, so that 0 comes from the line.
run_batch_line() {
    batch_dir=$BATS_TEST_TMPDIR/batch-$((++batch_count))
    mkdir "$batch_dir"
    printf '%s\r\n' '@echo off' 'cmd /c exit 7' "$1" '>status.txt echo %ERRORLEVEL%' \
        >"$batch_dir/case.bat"
    (cd "$batch_dir" && "${emulator[@]}" cmd /c case.bat) </dev/null \
        >"$batch_dir/console.out" 2>&1 || true
    status=$(tr -d ' \r\n' <"$batch_dir/status.txt")
}

# Checks that the last batch line found the program by its name ("yes") or not ("no": cmd
# says so, with %ERRORLEVEL% 9009).
check_found() {
    if [[ $1 == yes ]]; then
        [[ $status == 0 ]] && cmp "$expected" "$batch_dir/out.txt" && [[ ! -s $batch_dir/err.txt ]]
    else
        [[ $status == 9009 && ! -s $batch_dir/out.txt ]]
    fi || {
        echo "credit-banner by its name: found $1 expected; %ERRORLEVEL% $status; out.txt, err.txt:"
        od -c "$batch_dir/out.txt" | head -n 10
        cat "$batch_dir/err.txt"
        return 1
    }
}

# The prefix's files and folders, one a line, and its registry as wine keeps it, in text:
# without the time wine stamps on each key, and the date of the display driver, which it
# writes anew each time it starts.
prefix_files() {
    (cd "$WINEPREFIX" && find . -not -name '*.reg' | LC_ALL=C sort)
}
prefix_registry() {
    local file
    for file in system.reg user.reg userdef.reg; do
        echo "### $file"
        sed -E '/^#time=/d; s/^(\[.*\]) [0-9]+$/\1/; /^"DriverDate(Data)?"=/d' "$WINEPREFIX/$file"
    done
}
take_snapshot() {
    wineserver --wait
    prefix_files >"$BATS_TEST_TMPDIR/files-before"
    prefix_registry >"$BATS_TEST_TMPDIR/registry-before"
}

# Checks that the prefix holds what it held at the snapshot, and no more than the empty
# folder and registry keys that Windows Installer keeps for itself: none named by a code
# of a product or a component (a GUID, or the 32 hex digits of one packed), none that
# names the program.
check_no_trace() {
    local files registry installer=./drive_c/windows/Installer
    wineserver --wait
    files=$(diff "$BATS_TEST_TMPDIR/files-before" <(prefix_files) | grep '^[<>]') || true
    if [[ -n $files && ($files != "> $installer" || -n $(ls -A "$WINEPREFIX/$installer")) ]]; then
        echo "files and folders changed since before the install:"
        echo "$files"
        return 1
    fi
    registry=$(diff "$BATS_TEST_TMPDIR/registry-before" <(prefix_registry)) || true
    if grep -E '^<|^> .*[^]]$|[0-9A-F]{32}|\{[0-9A-Fa-f-]{36}\}|credit-banner' <<<"$registry"; then
        echo "the registry changed since before the install:"
        echo "$registry"
        return 1
    fi
}

# Prints, one a line, the version of each program that Windows lists as installed under
# the name credit-banner.
installed_copies() {
    uninstall_entries | awk -F '|' '$2 == "credit-banner" { print $3 }'
}

# Prints "key|name|version|publisher|comments" for each program Windows lists as installed.
uninstall_entries() {
    awk '
        function flush() { if (key != "") print key "|" values["DisplayName"] "|" values["DisplayVersion"] "|" values["Publisher"] "|" values["Comments"] }
        /^\[/ {
            flush(); key = ""; delete values
            if ($0 ~ /^\[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\[^\\]+\]/) {
                key = $1; sub(/^.*\\/, "", key); sub(/\]$/, "", key)
            }
            next
        }
        key != "" && /^"[A-Za-z]+"="/ {
            name = $0; sub(/^"/, "", name); sub(/".*$/, "", name)
            value = $0; sub(/^"[A-Za-z]+"="/, "", value); sub(/"$/, "", value)
            values[name] = value
        }
        END { flush() }' "$WINEPREFIX/system.reg"
}

# Prints the entries of the machine's PATH, one a line.
machine_path() {
    awk '/^\[/ { inside = ($0 ~ /^\[System\\\\CurrentControlSet\\\\Control\\\\Session Manager\\\\Environment\]/); next }
        inside && /^"PATH"=/ { sub(/^"PATH"=(str\(2\):)?"/, ""); sub(/"$/, ""); gsub(/\\\\/, "\\"); print }' \
        "$WINEPREFIX/system.reg" | tr ';' '\n'
}

# Checks that exactly one copy of the given version is installed: listed once, its files
# those of the build, its folder once on the machine's PATH, and found there by its name.
check_one_copy() {
    local version=$1 copies installed=$WINEPREFIX/drive_c/Program\ Files/credit-banner
    copies=$(installed_copies)
    [[ $copies == "$version" ]] || {
        echo "installed copies, by version: ${copies:-none}; expected one, $version"
        return 1
    }
    local path build_file
    [[ $(files_below "$installed") == "$(printf '%s\n' bin/credit-banner.exe LICENSE.txt README.txt \
        THIRD-PARTY-NOTICES.txt credit-banner.cdx.json | LC_ALL=C sort)" ]] || {
        echo "installed below Program Files\\credit-banner:"
        files_below "$installed"
        return 1
    }
    while read -r path build_file; do
        cmp "$build_file" "$installed/$path" || return
    done <<FILES
bin/credit-banner.exe     $BANNER_EXE
LICENSE.txt               $BANNER_SOURCE_DIR/LICENSE
README.txt                $BANNER_BUILD_DIR/README.txt
THIRD-PARTY-NOTICES.txt   $BANNER_BUILD_DIR/notices/THIRD-PARTY-NOTICES.txt
credit-banner.cdx.json    $BANNER_BUILD_DIR/notices/credit-banner.cdx.json
FILES
    [[ $(machine_path | grep -cixF "C:\\Program Files\\credit-banner\\bin\\") == 1 ]] || {
        echo "the machine's PATH does not hold the program's folder once:"
        machine_path
        return 1
    }
    run_batch_line 'credit-banner > out.txt 2> err.txt'
    check_found yes
}

@test "the READMEs install and uninstall silently with the two lines these cases run" {
    grep -qxF 'msiexec /i credit-banner-<version>-win64.msi /qn' "$BANNER_SOURCE_DIR/README.md"
    grep -qxF 'msiexec /x credit-banner-<version>-win64.msi /qn' "$BANNER_SOURCE_DIR/README.md"
    grep -qxF '    msiexec /i @CREDIT_BANNER_ARCHIVE_FOLDER@.msi /qn' "$BANNER_SOURCE_DIR/doc/README-windows.txt.in"
    grep -qxF '    msiexec /x @CREDIT_BANNER_ARCHIVE_FOLDER@.msi /qn' "$BANNER_SOURCE_DIR/doc/README-windows.txt.in"
}

@test "installed silently, it runs by its name from any folder, is listed, and uninstalls without a trace" {
    fresh_prefix
    take_snapshot
    msiexec /i "$MSI"
    assert_status 0
    check_one_copy "$BANNER_VERSION"
    # As Windows lists it among the installed programs.
    local entry
    entry=$(uninstall_entries | grep -F '|credit-banner|')
    # Its licence: the program's own, MIT, and that of GCC's runtime, which every build links.
    [[ $entry == *"|credit-banner|$BANNER_VERSION|the credit-banner authors|Licence: MIT AND "* &&
        $entry == *" WITH GCC-exception-3.1"* ]] || {
        echo "listed as: $entry"
        return 1
    }
    # Output that cannot be written: the same exit status as the zip's executable.
    run_batch_line 'credit-banner > Z:\dev\full 2> err.txt'
    [[ $status == 1 && ! -s $batch_dir/err.txt ]] || {
        echo "to a full device: %ERRORLEVEL% $status, expected 1"
        return 1
    }
    msiexec /x "$MSI"
    assert_status 0
    run_batch_line 'credit-banner > out.txt 2> err.txt'
    check_found no
    check_no_trace
}

@test "a second install of the same version leaves one copy, which uninstalls without a trace" {
    fresh_prefix
    take_snapshot
    msiexec /i "$MSI"
    assert_status 0
    check_one_copy "$BANNER_VERSION"
    # Again, over itself.
    msiexec /i "$MSI"
    assert_status 0
    check_one_copy "$BANNER_VERSION"
    msiexec /x "$MSI"
    assert_status 0
    check_no_trace
}

# Makes, from the release's installer, that of an earlier version: the same files, with
# another version, product code and package code, and the upgrade rules of that version.
make_earlier_version() {
    local earlier=$1 version=$2 product_code table
    product_code=$(msiinfo export "$MSI" Property | sed -n 's/^ProductCode\t\([^\r]*\)\r\?$/\1/p')
    [[ $product_code =~ ^\{[0-9A-F-]{36}\}$ ]] || {
        echo "no product code in $MSI: '$product_code'"
        return 1
    }
    mkdir -p "$earlier.tables"
    cp "$MSI" "$earlier"
    for table in Property Upgrade; do
        msiinfo export "$MSI" "$table" |
            sed -e "s/\t${BANNER_VERSION//./\\.}\(\t\|\r\|$\)/\t$version\1/" \
                -e "s/$product_code/{00000000-0000-4000-8000-00000000EA71}/" >"$earlier.tables/$table.idt"
    done
    (cd "$earlier.tables" && msibuild "$earlier" -i Property.idt Upgrade.idt \
        -s credit-banner "the credit-banner authors" "x64;1033" "{00000000-0000-4000-8000-00000000EA72}")
    [[ $(msiinfo export "$earlier" Property) == *"ProductVersion"$'\t'"$version"* ]]
}

@test "an install over an earlier version upgrades it in place, and the earlier one cannot go over it" {
    local earlier=$BATS_TEST_TMPDIR/earlier.msi
    make_earlier_version "$earlier" 0.9.0
    fresh_prefix
    take_snapshot
    msiexec /i "$earlier"
    assert_status 0
    check_one_copy 0.9.0
    msiexec /i "$MSI"
    assert_status 0
    check_one_copy "$BANNER_VERSION"
    # Windows Installer's 1603, as Linux keeps the low byte of an exit status.
    msiexec /i "$earlier"
    assert_status 67
    check_one_copy "$BANNER_VERSION"
    msiexec /x "$MSI"
    assert_status 0
    check_no_trace
}
