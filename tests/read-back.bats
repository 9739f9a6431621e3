#!/usr/bin/env bats
# The release step reads each release file back with readers that did not write it
# (cmake/release/read-back.cmake) and stops unless it holds the build's files: a writer
# that lies about what it wrote, and reads back what it meant to write, is caught there.
# Each release file of the build is packed again here from what it holds, by the tools
# that made it, once faithfully, which the read-back must accept, and once for each fault
# of a table, which it must reject, saying what it found.

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"

# The build's release files, made once for the whole file.
setup_file() {
    local folder=$BATS_FILE_TMPDIR/release
    "${CPACK_COMMAND:-cpack}" --config "$BANNER_BUILD_DIR/CPackConfig.cmake" -B "$folder" \
        >"$folder.log" 2>&1 || {
        cat "$folder.log" >&2
        return 1
    }
}

# Sets release_file to the path of the build's release file that ends with the given
# suffix; skips the case where the build releases none.
find_release_file() {
    local name
    for name in $BANNER_RELEASE_FILES; do
        if [[ $name == *"$1" ]]; then
            release_file=$BATS_FILE_TMPDIR/release/$name
            [[ -f $release_file ]] || {
                echo "cpack made no $name"
                return 1
            }
            return
        fi
    done
    skip "the $BANNER_BUILD build releases no $1 file"
}

# Runs the release step's read-back checks of the given format on the given file, with
# the given -D settings besides; its output is in $output, its status in $status.
read_back_file() {
    local format=$1 file=$2
    shift 2
    local work
    work=$(mktemp -d "$BATS_TEST_TMPDIR/work.XXXXXX")
    run "${CMAKE_COMMAND:-cmake}" -D "release_record=$BANNER_RECORD" -D "format=$format" \
        -D "release_file=$file" -D "release_work=$work" "$@" -P "$BATS_TEST_DIRNAME/read-back-file.cmake"
}

# Runs each case of the table that follows the format and the command that packs a copy of
# the release file, $release_file, under its own name:
# "<fault>|<what the read-back must say>" lines. The command is given the fault (empty for
# the faithful copy) and the path to pack to; the read-back is given the settings of
# read_back_settings. Fails, naming each case the read-back let pass or rejected for
# something else.
check_cases() {
    local format=$1 pack=$2 table=$3 name fault message copy failed=""
    name=$(basename "${release_file:?}")
    mkdir "$BATS_TEST_TMPDIR/faithful"
    copy=$BATS_TEST_TMPDIR/faithful/$name
    "$pack" "" "$copy"
    read_back_file "$format" "$copy" "${read_back_settings[@]}"
    if ((status != 0)); then
        echo "the read-back rejected a faithful copy of the $format file: $output"
        return 1
    fi
    while IFS='|' read -r fault message; do
        [[ -n $fault ]] || continue
        mkdir "$BATS_TEST_TMPDIR/$fault"
        copy=$BATS_TEST_TMPDIR/$fault/$name
        "$pack" "$fault" "$copy"
        read_back_file "$format" "$copy" "${read_back_settings[@]}"
        # CMake wraps its messages' lines: each run of blanks and line ends counts as one.
        if ((status == 0)); then
            failed+="  $fault: accepted"$'\n'
        elif [[ $(tr -s ' \n' '  ' <<<"$output") != *"$message"* ]]; then
            failed+="  $fault: rejected, but not saying '$message':"$'\n'"$output"$'\n'
        fi
    done <<<"$table"
    if [[ -n $failed ]]; then
        printf 'the read-back of these faulty %s files went wrong:\n%s' "$format" "$failed"
        return 1
    fi
}

# A copy of the tarball's tree, packed again as the release packs it, with the fault.
pack_tarball() {
    local fault=$1 copy=$2 tree=$BATS_TEST_TMPDIR/tree-${1:-faithful} folder
    local options=(--owner=0 --group=0 --numeric-owner "--mtime=@$BANNER_RELEASE_TIME")
    mkdir "$tree"
    tar --extract --gzip --file="$tarball" --directory="$tree"
    folder=$(basename "$tarball" .tar.gz)
    case $fault in
    "") ;;
    extra-entry) printf 'extra\n' >"$tree/$folder/share/doc/credit-banner/EXTRA" ;;
    changed-byte) change_byte "$tree/$folder/bin/credit-banner" 100 ;;
    longer-file) printf '\n' >>"$tree/$folder/share/doc/credit-banner/LICENSE" ;;
    not-executable) chmod a-x "$tree/$folder/bin/credit-banner" ;;
    builder-owner) options[0]=--owner=1000 options[1]=--group=1000 ;;
    owner-names) options[2]=--owner=0 ;;
    later-time) options[3]=--mtime=@$((BANNER_RELEASE_TIME + 1)) ;;
    pax-headers) options+=(--format=pax) ;;
    global-pax-header) options+=(--format=pax '--pax-option=delete=atime,delete=ctime,comment=written') ;;
    *) return 1 ;;
    esac
    tar --create --format=gnu --sort=name "${options[@]}" --mode=u=rwX,go=rX --file=- \
        --directory="$tree" -- "$folder" | gzip --best --no-name >"$copy"
}

@test "the read-back of a tarball rejects each fault a lying writer could have packed into it" {
    find_release_file .tar.gz
    tarball=$release_file
    read_back_settings=()
    check_cases tar.gz pack_tarball "
extra-entry|$(basename "$tarball"), read back, does not hold what this build releases
changed-byte|The files of $(basename "$tarball"), read back, does not hold
longer-file|The files of $(basename "$tarball"), read back, does not hold
not-executable|bin/credit-banner -rw-r--r-- 0/0
builder-owner|bin/credit-banner -rwxr-xr-x 1000/1000
owner-names|bin/credit-banner -rwxr-xr-x 0/0 root/root
later-time|bin/credit-banner -rwxr-xr-x 0/0 $((BANNER_RELEASE_TIME + 1))
pax-headers|bin/credit-banner -rwxr-xr-x 0/0 pax=atime,ctime
global-pax-header|says pax 'comment', not ''"
}

# A copy of the zip's tree, packed again as the release packs it, with the fault.
pack_zip() {
    local fault=$1 copy=$2 tree=$BATS_TEST_TMPDIR/tree-${1:-faithful} folder options=(-X)
    mkdir "$tree"
    (cd "$(dirname "$zip")" && TZ=UTC unzip -q "$(basename "$zip")" -d "$tree")
    folder=$(basename "$zip" .zip)
    case $fault in
    "" | comment) ;;
    extra-entry) printf 'extra\r\n' >"$tree/$folder/EXTRA.txt" ;;
    changed-byte)
        change_byte "$tree/$folder/LICENSE.txt" 10
        touch --date=@"$BANNER_RELEASE_TIME" "$tree/$folder/LICENSE.txt"
        ;;
    executable-text) chmod a+x "$tree/$folder/LICENSE.txt" ;;
    later-time) touch --date=@$((BANNER_RELEASE_TIME + 10)) "$tree/$folder/LICENSE.txt" ;;
    extra-fields) options=() ;;
    *) return 1 ;;
    esac
    # Each entry by name, in name order, a folder's name ending with "/".
    (cd "$tree" && find "$folder" -type d -printf '%p/\n' -o -printf '%p\n' | LC_ALL=C sort |
        TZ=UTC zip "${options[@]}" -9 -q -@ "$copy")
    if [[ $fault == comment ]]; then
        printf 'a comment\n' | zip -q -z "$copy"
    fi
}

@test "the read-back of a zip rejects each fault a lying writer could have packed into it" {
    find_release_file .zip
    zip=$release_file
    read_back_settings=()
    check_cases zip pack_zip "
extra-entry|$(basename "$zip"), read back, does not hold what this build releases
changed-byte|The files of $(basename "$zip"), read back, does not hold
executable-text|LICENSE.txt -rwxr-xr-x
later-time|LICENSE.txt -rw-r--r-- - $(((BANNER_RELEASE_TIME + 11) / 2 * 2))
extra-fields|extra=
comment|says comment"
}

# A copy of the Debian package's tree and control files, packed again as the release packs
# it, with the fault.
pack_deb() {
    local fault=$1 copy=$2 tree=$BATS_TEST_TMPDIR/tree-${1:-faithful} options=(--root-owner-group -Zxz -z9)
    dpkg-deb --raw-extract "$deb" "$tree"
    case $fault in
    "") ;;
    architecture-all) sed -i 's/^Architecture: .*/Architecture: all/' "$tree/DEBIAN/control" ;;
    depends) printf 'Depends: libc6\n' >>"$tree/DEBIAN/control" ;;
    maintainer-script) printf '#!/bin/sh\n' >"$tree/DEBIAN/postinst" && chmod 755 "$tree/DEBIAN/postinst" ;;
    extra-file) printf 'extra\n' >"$tree/usr/share/doc/credit-banner/EXTRA" ;;
    changed-byte) change_byte "$tree/usr/bin/credit-banner" 100 ;;
    gzip-members) options[1]=-Zgzip ;;
    builder-owner)
        options=("${options[@]:1}")
        # Packed as the one who runs the test, or as another where that is root.
        ((EUID != 0)) || chown -R 1000:1000 "$tree/usr"
        ;;
    *) return 1 ;;
    esac
    find "$tree" -exec touch --no-dereference --date=@"$BANNER_RELEASE_TIME" {} +
    SOURCE_DATE_EPOCH=$BANNER_RELEASE_TIME dpkg-deb "${options[@]}" --build "$tree" "$copy" >/dev/null
}

@test "the read-back of a Debian package rejects each fault a lying writer could have packed into it" {
    find_release_file .deb
    deb=$release_file
    # Its own control files, which the release step wrote, as the read-back expects them.
    dpkg-deb --control "$deb" "$BATS_TEST_TMPDIR/control"
    read_back_settings=(-D "control_folder=$BATS_TEST_TMPDIR/control")
    check_cases deb pack_deb "
architecture-all|says Architecture 'all', not '$BANNER_DEB_ARCH'
depends|says Depends 'libc6', not ''
maintainer-script|The control part of $(basename "$deb"), read back, does not hold
extra-file|$(basename "$deb"), read back, does not hold what this build releases
changed-byte|The files of $(basename "$deb"), read back, does not hold
gzip-members|says members 'debian-binary control.tar.gz data.tar.gz'
builder-owner|./usr/bin/credit-banner -rwxr-xr-x $( ((EUID == 0)) && echo 1000/1000 || echo "$EUID/")"
}

# A copy of the RPM package's tree, packed again by rpmbuild from a recipe of the tags and
# file list the package gives, as the release packs it, with the fault.
pack_rpm() {
    local fault=$1 copy=$2 top=$BATS_TEST_TMPDIR/rpm-${1:-faithful} tag tags=() files level=9 extra=""
    mkdir -p "$top/tree" "$top/tmp"
    (cd "$top/tree" && rpm2cpio "$rpm" | cpio --extract --make-directories --quiet)
    for tag in NAME VERSION RELEASE SUMMARY LICENSE PACKAGER GROUP ARCH; do
        tags+=("$(rpm --query --package --queryformat "%{$tag}" "$rpm")")
    done
    # Each entry the package lists, with its mode and owner.
    files=$(rpm --query --package --queryformat '[%{FILEMODES:octal} %{FILEUSERNAME} %{FILEGROUPNAME} %{FILENAMES}\n]' "$rpm" |
        awk '{ printf "%s%%attr(%s,%s,%s) \"%s\"\n", ($1 ~ /^40/ ? "%dir " : ""), substr($1, length($1) - 3), $2, $3, $4 }')
    case $fault in
    "") ;;
    licence) tags[4]=MIT ;;
    changed-byte) change_byte "$top/tree/usr/bin/credit-banner" 100 ;;
    extra-file)
        printf 'extra\n' >"$top/tree/usr/share/doc/credit-banner/EXTRA"
        files+=$'\n%attr(0644,root,root) "/usr/share/doc/credit-banner/EXTRA"'
        ;;
    payload-level) level=6 ;;
    requires) extra="Requires: libc.so.6" ;;
    writable-executable) files=${files/'%attr(0755,root,root) "/usr/bin/'/'%attr(0775,root,root) "/usr/bin/'} ;;
    builder-owner) files=${files/'%attr(0755,root,root) "/usr/bin/'/'%attr(0755,nobody,nogroup) "/usr/bin/'} ;;
    *) return 1 ;;
    esac
    printf '%s\n' "Name: ${tags[0]}" "Version: ${tags[1]}" "Release: ${tags[2]}" "Summary: ${tags[3]}" \
        "License: ${tags[4]}" "Packager: ${tags[5]}" "Group: ${tags[6]}" "AutoReqProv: no" "$extra" \
        "%description" "$(rpm --query --package --queryformat '%{DESCRIPTION}' "$rpm")" \
        "%install" "cp -pR -- '$top/tree'/. %{buildroot}/" "%files" "$files" >"$top/recipe"
    HOME=$top SOURCE_DATE_EPOCH=$BANNER_RELEASE_TIME rpmbuild -bb --target "${tags[7]}-linux" --quiet \
        --define "_topdir $top" --define "_tmppath $top/tmp" --define "_buildhost reproducible" \
        --define "use_source_date_epoch_as_buildtime 1" --define "clamp_mtime_to_source_date_epoch 1" \
        --define "_build_id_links none" --define "_binary_payload w$level.xzdio" \
        --define "__os_install_post %{nil}" "$top/recipe" >"$top/rpmbuild.log" 2>&1 || {
        cat "$top/rpmbuild.log"
        return 1
    }
    cp "$top/RPMS/${tags[7]}/$(basename "$rpm")" "$copy"
}

@test "the read-back of an RPM package rejects each fault a lying writer could have packed into it" {
    local licence
    find_release_file .rpm
    rpm=$release_file
    # The build's licence as the release contract gives it; its payload is xz's at level 9.
    licence=$("$BATS_TEST_DIRNAME/../scripts/read-table" "$BANNER_SOURCE_DIR/packaging/release-contract/rpm-licences" \
        "" build licence | awk -F '|' -v build="$BANNER_BUILD" '$1 == build { print $2 }')
    [[ -n $licence ]]
    read_back_settings=(-D "licence=$licence" -D compressor=xz -D level=9)
    check_cases rpm pack_rpm "
licence|says LICENSE 'MIT', not '$licence'
changed-byte|The files of $(basename "$rpm"), read back, does not hold
extra-file|$(basename "$rpm"), read back, does not hold what this build releases
payload-level|says PAYLOADFLAGS '6', not '9'
requires|requires more than rpm's own features, read back
writable-executable|/usr/bin/credit-banner -rwxrwxr-x root/root
builder-owner|/usr/bin/credit-banner -rwxr-xr-x nobody/nogroup"
}
