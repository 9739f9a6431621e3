#!/usr/bin/env bats
# scripts/verify-release passes the build's release files as cpack makes them, and fails,
# naming each fault, on a table of copies changed as a careless or hostile hand would:
# a byte appended, a file added, missing or of another release, a checksum file that lies,
# an archive remade with another label, commit, time, mode or file, an executable for
# another machine or without its hardening. Each case is a folder of its own.

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"
# shellcheck source=tests/contract.bash
source "$BATS_TEST_DIRNAME/contract.bash"

setup_file() {
    made=$BATS_FILE_TMPDIR/made
    mkdir "$made"
    "${CPACK_COMMAND:-cpack}" --config "$BANNER_BUILD_DIR/CPackConfig.cmake" -B "$made" \
        >"$made.log" 2>&1 || {
        cat "$made.log"
        return 1
    }
}

setup() {
    made=$BATS_FILE_TMPDIR/made
    archive=$(contract_archive)
    folder=${archive%.tar.gz}
    folder=${folder%.zip}
}

# Makes a folder of the release files, each with its checksum file, as a user downloads them.
download() {
    local into=$1 name
    rm -rf "$into"
    mkdir "$into"
    while read -r name; do
        cp "$made/$name" "$made/$name.sha256" "$into/"
    done < <(contract_release_files)
}

verify() {
    "$BANNER_SOURCE_DIR/scripts/verify-release" --build "$BANNER_BUILD" "$@"
}

# Writes the checksum file of the release file in the folder again, as the release does.
checksum_again() {
    (cd "$1" && sha256sum -- "$2" >"$2.sha256")
}

# Unpacks the archive of the folder, runs the given command in its top folder, and packs it
# again as the release step does (the same tools and options), its checksum file written
# again: a faithful copy but for the change.
remake_archive() {
    local into=$1 tree=$BATS_TEST_TMPDIR/tree time=${release_time:-}
    shift
    rm -rf "$tree"
    mkdir "$tree"
    if [[ $archive == *.zip ]]; then
        (cd "$tree" && unzip -q "$into/$archive")
    else
        tar -xzf "$into/$archive" -C "$tree"
    fi
    time=${time:-$(sbom_field "$tree" .metadata.timestamp | xargs -I{} date -u -d {} +%s)}
    (cd "$tree/$folder" && "$@")
    rm "$into/$archive"
    if [[ $archive == *.zip ]]; then
        find "$tree" -exec touch --no-dereference --date="@$time" {} +
        (cd "$tree" && find "$folder" | LC_ALL=C sort | TZ=UTC zip -X -9 -q -@ "$into/$archive")
    else
        tar --create --format=gnu --sort=name --owner=0 --group=0 --numeric-owner \
            --mtime="@$time" --mode=u=rwX,go=rX --file=- --directory="$tree" -- "$folder" |
            gzip --best --no-name >"$into/$archive"
    fi
    checksum_again "$into" "$archive"
}

# Prints the field of the SBOM in the unpacked archive's tree.
sbom_field() {
    jq -r "$2" "$(find "$1" -name credit-banner.cdx.json)"
}

# Sets the SBOM's field, in the archive's top folder, to the given JSON value.
set_sbom() {
    local sbom
    sbom=$(find . -name credit-banner.cdx.json)
    jq --indent 2 "$1 = $2" "$sbom" >"$sbom.new"
    mv "$sbom.new" "$sbom"
}

# Overwrites bytes of the executable, in the archive's top folder, at the given offset.
patch_executable() {
    printf '%b' "$2" | dd of="$(find bin -type f)" bs=1 seek="$1" conv=notrunc status=none
}

# Prints the offset of the Windows executable's DllCharacteristics: the PE header's offset,
# at 0x3c, and 24 bytes of signature and file header, then 70 into the optional header.
dll_characteristics_offset() {
    local pe
    pe=$(od --address-radix=n --format=u4 --skip-bytes=60 --read-bytes=4 "$(find bin -type f)")
    echo $((pe + 24 + 70))
}

# Each row: a change to the folder of release files, made by the function of that name (on
# the given builds' kind, "all" for both), and what verify-release must say of it.
tamperings='
all      appended_byte          the checksum of its bytes
all      added_script           it holds evil.sh, which is no file of this release
all      without_archive        it lacks
all      without_checksum_file  has no checksum file
all      zeroed_checksum        the checksum of its bytes
all      folder_inside          it holds more
all      checksum_of_another    the checksum of its bytes
all      relabelled_modified    its files name 2 labels, not one
all      of_another_commit      its files name 2 commits, not one
all      of_another_time        its files name 2 times, not one
all      another_entry_time     not the release time
all      extra_file             which the release contract has not
all      executable_mode_lost   which the release contract has not
all      another_machine        is for
all      two_faults             it lacks
all      product_a_library      s type as
all      roles_of_formats       if at all, not as
all      libgcc_the_c_library   names no tool
all      component_licence_mit  components holds
all      notices_licence_mit    its THIRD-PARTY-NOTICES.txt is not the release contract
static   description_one_line   its Description is not the release contract
static   installed_size_floored its Installed-Size is not the release contract
static   changelog_in_paris     the first entry of its changelog.gz is not the release contract
windows  modify_offered         its Property table lacks
windows  installer_by_another   its summary
windows  resource_of_a_dll      the version resource of its bin
'
appended_byte() { printf x >>"$1/$archive"; }
added_script() { echo 'echo pwned' >"$1/evil.sh"; }
without_archive() { rm "$1/$archive"; }
without_checksum_file() { rm "$1/$archive.sha256"; }
zeroed_checksum() { printf '%064d  %s\n' 0 "$archive" >"$1/$archive.sha256"; }
folder_inside() { mkdir "$1/more"; }
checksum_of_another() {
    local other
    other=$(contract_release_files | grep -vxF "$archive" | head -1)
    cp "$1/$other.sha256" "$1/$archive.sha256"
    sed -i "s/$other\$/$archive/" "$1/$archive.sha256"
}
relabelled_modified() { remake_archive "$1" set_sbom .metadata.component.version "\"$BANNER_VERSION+modified\""; }
of_another_commit() {
    remake_archive "$1" set_sbom .metadata.component.pedigree.commits '[{"uid": "1111111111111111111111111111111111111111"}]'
}
of_another_time() { release_time=1700000000 remake_archive "$1" set_sbom .metadata.timestamp '"2023-11-14T22:13:20Z"'; }
another_entry_time() { release_time=1700000000 remake_archive "$1" true; }
extra_file() { remake_archive "$1" sh -c 'echo more >bin/more'; }
executable_mode_lost() { remake_archive "$1" sh -c 'chmod a-x bin/*'; }
# The ELF header's e_machine, or the PE header's machine, made another's.
another_machine() {
    if on_windows; then
        # shellcheck disable=SC2016  # expanded by the shell that remakes the archive
        remake_archive "$1" sh -c 'pe=$(od -An -tu4 -j60 -N4 bin/*.exe); printf "\114\001" | dd of=bin/credit-banner.exe bs=1 seek=$((pe + 4)) conv=notrunc status=none'
    else
        remake_archive "$1" patch_executable 18 '\377\377'
    fi
}
two_faults() {
    without_archive "$1"
    added_script "$1"
}
# The dynamic section's FLAGS and FLAGS_1 tags, made DT_NULL's neighbours: readelf then
# finds no BIND_NOW or NOW.
without_bind_now() { remake_archive "$1" strip_dynamic_flags; }
strip_dynamic_flags() {
    python3 - "$(find bin -type f)" <<'PYTHON'
import struct, sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
big = data[5] == 2
wide = data[4] == 2
order = ">" if big else "<"
phoff, phentsize, phnum = (struct.unpack_from(order + "Q", data, 32)[0], *struct.unpack_from(order + "HH", data, 54)) if wide \
    else (struct.unpack_from(order + "I", data, 28)[0], *struct.unpack_from(order + "HH", data, 42))
word = "q" if wide else "i"
for i in range(phnum):
    at = phoff + i * phentsize
    kind = struct.unpack_from(order + "I", data, at)[0]
    if kind != 2:  # PT_DYNAMIC
        continue
    offset = struct.unpack_from(order + ("Q" if wide else "I"), data, at + (8 if wide else 4))[0]
    size = struct.unpack_from(order + ("Q" if wide else "I"), data, at + (32 if wide else 16))[0]
    step = 16 if wide else 8
    for entry in range(offset, offset + size, step):
        tag = struct.unpack_from(order + word, data, entry)[0]
        if tag in (30, 0x6ffffffb):  # DT_FLAGS, DT_FLAGS_1
            struct.pack_into(order + word, data, entry, 0x6ffffff0 - 1)  # an unknown tag
open(path, "wb").write(data)
PYTHON
}
# The GNU_STACK header's flags made read, write and execute.
stack_executable() { remake_archive "$1" set_stack_flags; }
set_stack_flags() {
    python3 - "$(find bin -type f)" <<'PYTHON'
import struct, sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
wide = data[4] == 2
order = ">" if data[5] == 2 else "<"
phoff = struct.unpack_from(order + ("Q" if wide else "I"), data, 32 if wide else 28)[0]
phentsize, phnum = struct.unpack_from(order + "HH", data, 54 if wide else 42)
for i in range(phnum):
    at = phoff + i * phentsize
    if struct.unpack_from(order + "I", data, at)[0] == 0x6474e551:  # PT_GNU_STACK
        struct.pack_into(order + "I", data, at + (4 if wide else 24), 7)
open(path, "wb").write(data)
PYTHON
}
without_nx_compat() { remake_archive "$1" clear_nx_compat; }
clear_nx_compat() {
    local at value
    at=$(dll_characteristics_offset)
    value=$(od --address-radix=n --format=u2 --skip-bytes="$at" --read-bytes=2 bin/credit-banner.exe)
    value=$((value & ~0x100))
    printf '%b' "$(printf '\\%03o\\%03o' $((value & 255)) $((value >> 8)))" |
        dd of=bin/credit-banner.exe bs=1 seek="$at" conv=notrunc status=none
}
product_a_library() { remake_archive "$1" set_sbom .metadata.component.type '"library"'; }
# Each tool named by the formats it writes, as builds.table's column beside its role.
roles_of_formats() { remake_archive "$1" set_sbom '.formulation[0].components[].description' '"tar.gz deb"'; }
# The compiler's runtime named as the C library, in the C library's place.
libgcc_the_c_library() {
    remake_archive "$1" set_sbom '(.formulation[0].components[] | select(.description == "the C library")).name' '"libgcc"'
}
component_licence_mit() { remake_archive "$1" set_sbom '.components[].licenses' '[{"expression": "MIT"}]'; }
notices_licence_mit() { remake_archive "$1" licences_mit; }
licences_mit() { sed -i 's/, licence [^,]*,/, licence MIT,/' "$(find . -name THIRD-PARTY-NOTICES.txt)"; }
description_one_line() { remake_deb "$1" sed -i '/^ /d' DEBIAN/control; }
installed_size_floored() { remake_deb "$1" sed -i 's/^Installed-Size: .*/Installed-Size: 47/' DEBIAN/control; }
changelog_in_paris() { remake_deb "$1" rezip_changelog sed 's/+0000$/+0100/'; }
# Runs the given filter on the changelog of the package's tree, compressed again as before.
rezip_changelog() {
    local changelog=usr/share/doc/credit-banner/changelog.gz
    gzip -dc "$changelog" | "$@" | gzip -9n >"$changelog.new"
    touch --reference="$changelog" "$changelog.new"
    mv "$changelog.new" "$changelog"
}
modify_offered() {
    msibuild "$1/$(contract_release_files | grep '\.msi$')" -q "DELETE FROM \`Property\` WHERE \`Property\` = 'ARPNOMODIFY'"
    checksum_again "$1" "$(contract_release_files | grep '\.msi$')"
}
# The installer's summary set again as msibuild sets it, its package code kept, by another
# author.
installer_by_another() {
    local msi code
    msi=$1/$(contract_release_files | grep '\.msi$')
    code=$(msiinfo suminfo "$msi" | sed -n 's/^Revision number (UUID): \(.*\)\r\?$/\1/p')
    msibuild "$msi" -s credit-banner "someone else" "x64;1033" "$code"
    checksum_again "$1" "${msi##*/}"
}
# The version resource's FILETYPE, the tenth word after VS_FIXEDFILEINFO's signature, made
# VFT_DLL.
resource_of_a_dll() { remake_archive "$1" set_file_type 2; }
set_file_type() {
    python3 - bin/credit-banner.exe "$1" <<'PYTHON'
import struct, sys
path, kind = sys.argv[1], int(sys.argv[2])
data = bytearray(open(path, "rb").read())
at = data.index(struct.pack("<I", 0xFEEF04BD))
struct.pack_into("<I", data, at + 36, kind)
open(path, "wb").write(data)
PYTHON
}
# Unpacks the folder's .deb, runs the given command in its tree (the control file in
# DEBIAN/), and builds it again as the release step does, dated the release's time, its
# checksum file written again.
remake_deb() {
    local into=$1 tree=$BATS_TEST_TMPDIR/deb deb time
    shift
    deb=$(contract_release_files | grep '\.deb$')
    rm -rf "$tree"
    dpkg-deb --raw-extract "$into/$deb" "$tree"
    time=$(stat --format=%Y "$tree/usr/bin/credit-banner")
    (cd "$tree" && "$@")
    rm "$into/$deb"
    SOURCE_DATE_EPOCH=$time dpkg-deb --root-owner-group -Zxz --build "$tree" "$into/$deb" >/dev/null
    checksum_again "$into" "$deb"
}
readme_with_lf() { remake_archive "$1" sed -i 's/\r$//' README.txt; }

@test "the release files as cpack makes them verify, a line a file and one verdict" {
    download "$BATS_TEST_TMPDIR/download"
    run verify "$BATS_TEST_TMPDIR/download"
    [[ $status -eq 0 && ${lines[-1]} == *"verified the release files of $BANNER_BUILD $(label_of_tree), commit "* ]] || {
        echo "status $status: $output"
        return 1
    }
    local name
    while read -r name; do
        grep -qx "ok   $name: .*" <<<"$output"
    done < <(contract_release_files)
    (($(grep -c . <<<"$output") == $(contract_release_files | grep -c .) + 1))
}

@test "each tampered copy of the release files fails, naming its fault" {
    local kinds change message case failed=0 kind=static
    require_tool jq && require_tool zip
    ! on_windows || kind=windows
    while read -r kinds change message; do
        [[ -n $change ]] || continue
        [[ $kinds == all || $kinds == "$kind" ]] || continue
        case=$BATS_TEST_TMPDIR/$change
        download "$case"
        "$change" "$case"
        run verify "$case"
        [[ -z ${SHOW_VERDICTS-} ]] || echo "$change: $(grep -v '^ok' <<<"$output")" >&3
        if [[ $status -ne 1 || $output != *"$message"* || ${lines[-1]} != *"NOT VERIFIED"* ]]; then
            echo "$change: status $status, not 1 naming '$message':"
            echo "$output"
            failed=1
        fi
    done <<<"$tamperings"
    ((failed == 0))
}

@test "two faults are both named" {
    download "$BATS_TEST_TMPDIR/two"
    two_faults "$BATS_TEST_TMPDIR/two"
    run verify "$BATS_TEST_TMPDIR/two"
    [[ $status -eq 1 && $output == *"it holds evil.sh"* && $output == *"it lacks $archive"* ]]
}

@test "a faithful remake of the archive verifies: the tampered copies differ by their change alone" {
    require_tool jq && require_tool zip
    download "$BATS_TEST_TMPDIR/remade"
    remake_archive "$BATS_TEST_TMPDIR/remade" true
    cmp "$made/$archive" "$BATS_TEST_TMPDIR/remade/$archive"
    run verify "$BATS_TEST_TMPDIR/remade"
    [[ $status -eq 0 ]] || {
        echo "$output"
        return 1
    }
}

@test "a reader put first on PATH stops the verifier before it reads anything" {
    download "$BATS_TEST_TMPDIR/download"
    mkdir "$BATS_TEST_TMPDIR/tools"
    printf '#!/bin/sh\nexec /usr/bin/readelf "$@"\n' >"$BATS_TEST_TMPDIR/tools/readelf"
    chmod +x "$BATS_TEST_TMPDIR/tools/readelf"
    PATH=$BATS_TEST_TMPDIR/tools:$PATH run verify "$BATS_TEST_TMPDIR/download"
    # cmake wraps its message: the path may stand on a line of its own.
    [[ $status -eq 1 && $output == *"No Debian package holds"* && $output == *"$BATS_TEST_TMPDIR/tools/readelf"* ]] || {
        echo "status $status: $output"
        return 1
    }
}

# Copies what the verifier reads, itself among them, into a tree of its own, whose tables a
# test may change.
verifier_copy() {
    local tree=$1
    mkdir -p "$tree/scripts" "$tree/packaging"
    cp "$BANNER_SOURCE_DIR"/scripts/{verify-release,read-table} "$tree/scripts/"
    cp "$BANNER_SOURCE_DIR/builds.table" "$tree/"
    cp -R "$BANNER_SOURCE_DIR/cmake" "$tree/"
    cp -R "$BANNER_SOURCE_DIR/packaging/release-contract" "$tree/packaging/"
    chmod -R u+w "$tree"
}

# Swaps the first two columns of every table of the file, in its header and in each of its
# rows, as a developer might reorder them; fails where that changed nothing.
swap_columns() {
    awk -F '|' -v OFS='|' '
        /^\[/ || /^[ \t]*$/ || (/^#/ && !/\|/) { print; next }
        /^#/ { sub(/^#/, ""); t = $1; $1 = $2; $2 = t; print "#" $0; next }
        { t = $1; $1 = $2; $2 = t; print }' "$1" >"$1.swapped"
    ! cmp -s "$1" "$1.swapped" || {
        echo "$1 has its columns in the same order swapped"
        return 1
    }
    mv "$1.swapped" "$1"
}

@test "with the columns of builds.table and of the contract's tables reordered, the verdict is the same" {
    local tree=$BATS_TEST_TMPDIR/reordered file
    download "$BATS_TEST_TMPDIR/download"
    verifier_copy "$tree"
    swap_columns "$tree/builds.table"
    for file in "$tree"/packaging/release-contract/*; do
        # The texts are no tables, and the notices' text column stays last.
        case ${file##*/} in checksum | deb-changelog | version-resource | notices) continue ;; esac
        swap_columns "$file"
    done
    run "$tree/scripts/verify-release" --build "$BANNER_BUILD" "$BATS_TEST_TMPDIR/download"
    [[ $status -eq 0 ]] || {
        echo "the reordered tables: status $status: $output"
        return 1
    }
    # A release file changed is still found out.
    printf x >>"$BATS_TEST_TMPDIR/download/$archive"
    run "$tree/scripts/verify-release" --build "$BANNER_BUILD" "$BATS_TEST_TMPDIR/download"
    [[ $status -eq 1 && $output == *"$archive"* ]] || {
        echo "a changed $archive, the reordered tables: status $status: $output"
        return 1
    }
}

# Each case: a table the verifier reads, the start of the row changed (its first), and the
# change, as sed's command.
malformed_tables='
builds.table                             | default  | s/|[^|]*$//
packaging/release-contract/release-files | static   | s/$/ | one too many/
packaging/release-contract/release-files | static   | s/|.*$//
packaging/release-contract/notices       | static   | s/|.*$//
packaging/release-contract/deb-control   | Package  | s/$/ | one too many/
'

@test "a table whose row lacks a cell, or has one too many, fails the verifier, naming its line" {
    local file start change tree line failed=0
    download "$BATS_TEST_TMPDIR/download"
    while IFS='|' read -r file start change; do
        file=${file// /} start=${start// /}
        [[ -n $file ]] || continue
        change=${change# }
        tree=$BATS_TEST_TMPDIR/malformed
        rm -rf "$tree"
        verifier_copy "$tree"
        sed -i "0,/^$start /{/^$start /$change}" "$tree/$file"
        ! cmp -s "$BANNER_SOURCE_DIR/$file" "$tree/$file" || {
            echo "$file: '$change' changed nothing"
            failed=1
            continue
        }
        line=$(cmp "$BANNER_SOURCE_DIR/$file" "$tree/$file" | sed -n 's/.* line \([0-9]*\)$/\1/p')
        run "$tree/scripts/verify-release" --build "$BANNER_BUILD" "$BATS_TEST_TMPDIR/download"
        [[ $status -eq 1 && $output == *"$tree/$file:$line: "*"cells, not the"* ]] || {
            echo "$file with '$change': status $status, not 1 naming line $line: $output"
            failed=1
        }
    done <<<"$malformed_tables"
    ((failed == 0))
}
