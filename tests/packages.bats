#!/usr/bin/env bats
# The build's .deb and .rpm hold its files for its machine and need nothing else; Debian's
# and RPM's own checkers find nothing wrong with them; each installs into a root of its
# own, runs there, and leaves nothing behind when removed.
# The machine's names in the two formats are its row's in builds.table, by way of the
# build's record.

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"

setup_file() {
    local packages=$BATS_FILE_TMPDIR/packages name
    "${CPACK_COMMAND:-cpack}" --config "$BANNER_BUILD_DIR/CPackConfig.cmake" -B "$packages" \
        >"$packages.log" 2>&1 || {
        cat "$packages.log"
        return 1
    }
    for name in $BANNER_RELEASE_FILES; do
        case $name in
        *.deb) export DEB=$packages/$name ;;
        *.rpm) export RPM=$packages/$name ;;
        esac
    done
    [[ -f ${DEB:?no .deb among the release files} && -f ${RPM:?no .rpm among the release files} ]]
}

# What each package must hold: every folder and file, by its path from the root, the
# executable rwxr-xr-x and every other file rw-r--r--. A Debian package owns each folder
# it puts a file in; an RPM package only those of its own.
deb_entries='
d ./
d ./usr/
d ./usr/bin/
x ./usr/bin/credit-banner
d ./usr/share/
d ./usr/share/doc/
d ./usr/share/doc/credit-banner/
f ./usr/share/doc/credit-banner/changelog.gz
f ./usr/share/doc/credit-banner/copyright
f ./usr/share/doc/credit-banner/credit-banner.cdx.json
d ./usr/share/lintian/
d ./usr/share/lintian/overrides/
f ./usr/share/lintian/overrides/credit-banner
d ./usr/share/man/
d ./usr/share/man/man1/
f ./usr/share/man/man1/credit-banner.1.gz
'
rpm_entries='
x /usr/bin/credit-banner
d /usr/share/doc/credit-banner
f /usr/share/doc/credit-banner/THIRD-PARTY-NOTICES.txt
f /usr/share/doc/credit-banner/credit-banner.cdx.json
d /usr/share/licenses/credit-banner
f /usr/share/licenses/credit-banner/LICENSE
f /usr/share/man/man1/credit-banner.1.gz
'

# Prints the entries of a table above as "<mode> <path>", as ls shows modes.
entries_with_modes() {
    sed -n 's/^d /drwxr-xr-x /; s/^x /-rwxr-xr-x /; s/^f /-rw-r--r-- /; /^[-d]/p' <<<"$1"
}

# Checks that a package's unpacked files are the build's: the executable byte for byte,
# the manual page once uncompressed, the SBOM and, where there is one, the licence.
assert_build_files() {
    local root=$1
    cmp "$BANNER_EXE" "$root/usr/bin/credit-banner"
    zcat "$root/usr/share/man/man1/credit-banner.1.gz" | cmp "$BANNER_BUILD_DIR/man/credit-banner.1" -
    cmp "$BANNER_BUILD_DIR/notices/credit-banner.cdx.json" "$root/usr/share/doc/credit-banner/credit-banner.cdx.json"
    if [[ -e $root/usr/share/licenses ]]; then
        cmp "$BANNER_SOURCE_DIR/LICENSE" "$root/usr/share/licenses/credit-banner/LICENSE"
    fi
}

@test "the .deb is credit-banner of this version, for this machine, and depends on nothing" {
    require_tool dpkg-deb
    local control label
    label=$(label_of_tree)
    control=$(dpkg-deb --field "$DEB")
    echo "$control"
    [[ $(dpkg-deb --field "$DEB" Package Version Architecture) == \
        "Package: credit-banner"$'\n'"Version: $label"$'\n'"Architecture: ${BANNER_DEB_ARCH:?}" ]]
    if grep -E '^(Pre-Depends|Depends|Recommends|Suggests):' <<<"$control"; then
        echo "the .deb depends on other packages"
        return 1
    fi
}

@test "the .deb holds exactly its files, owned by root, dated the release, each the build's" {
    require_tool dpkg-deb
    local listed expected
    listed=$(dpkg-deb --fsys-tarfile "$DEB" | TZ=UTC tar -tv --full-time --numeric-owner)
    expected=$(entries_with_modes "$deb_entries" | sed "s| | 0/0 @$BANNER_RELEASE_TIME |")
    [[ $(while read -r mode owner _ day time path; do
        echo "$mode $owner @$(TZ=UTC date -d "$day $time" +%s) $path"
    done <<<"$listed") == "$expected" ]] || {
        echo "$listed"
        return 1
    }
    local root=$BATS_TEST_TMPDIR/deb
    dpkg-deb --extract "$DEB" "$root"
    assert_build_files "$root"
}

@test "the .deb's copyright file is machine-readable, and licenses the program under MIT" {
    require_tool dpkg-deb
    require_tool /usr/lib/python3/dist-packages/debian/copyright.py
    local root=$BATS_TEST_TMPDIR/deb
    dpkg-deb --extract "$DEB" "$root"
    # Debian's own python, whose python3-debian reads the format strictly.
    /usr/bin/python3 - "$root/usr/share/doc/credit-banner/copyright" <<'PYTHON'
import sys
from debian.copyright import Copyright
with open(sys.argv[1], encoding="utf-8") as f:
    copyright = Copyright(f, strict=True)
program = copyright.find_files_paragraph("usr/bin/credit-banner")
assert program.license.synopsis == "MIT", program.license.synopsis
assert "the credit-banner authors" in program.copyright, program.copyright
PYTHON
}

@test "lintian finds no error and no warning in the .deb" {
    require_tool lintian
    run lintian --fail-on=error,warning --display-level '>=warning' "$DEB"
    echo "$output"
    ((status == 0))
}

@test "the .rpm is credit-banner of this version, for this machine, and requires only rpm's features" {
    require_tool rpm
    local label
    label=$(label_of_tree)
    run rpm --query --package --queryformat '%{NAME} %{VERSION} %{RELEASE} %{ARCH}' "$RPM"
    [[ $status -eq 0 && $output == "credit-banner $label 1 ${BANNER_RPM_ARCH:?}" ]] || {
        echo "$output"
        return 1
    }
    run rpm --query --package --requires "$RPM"
    [[ $status -eq 0 && -n $output ]]
    if grep -v '^rpmlib(' <<<"$output"; then
        echo "the .rpm requires more than rpm's own features"
        return 1
    fi
}

@test "the .rpm holds exactly its files, owned by root, dated the release, each the build's" {
    require_tool rpm
    local listed expected
    # path size time digest mode owner group ...
    listed=$(rpm --query --package --dump "$RPM" | awk '{ print $5, $6 "/" $7, "@" $3, $1 }')
    expected=$(sed -n 's/^d /040755 /; s/^x /0100755 /; s/^f /0100644 /; /^0/p' <<<"$rpm_entries" |
        sed "s| | root/root @$BANNER_RELEASE_TIME |")
    [[ $listed == "$expected" ]] || {
        echo "$listed"
        return 1
    }
    local root=$BATS_TEST_TMPDIR/rpm
    mkdir "$root"
    (cd "$root" && rpm2cpio "$RPM" | cpio --extract --make-directories --quiet)
    assert_build_files "$root"
}

@test "rpmlint, with the project's settings, finds nothing in the .rpm" {
    require_tool rpmlint
    run rpmlint -c "$BANNER_SOURCE_DIR/packaging/rpm/rpmlint.toml" "$RPM"
    echo "$output"
    [[ $status -eq 0 && $output == *" 0 errors, 0 warnings"* ]]
}

# Makes the folders a system has before any package is installed in them.
make_system_root() {
    mkdir -p "$1"/usr/{bin,share/{doc,licenses,man/man1}}
}

# Lists every file below a root, and every folder of the program's own, but the package
# manager's own records. (An empty folder of the system's, which dpkg takes away when no
# other package holds it, or rpm leaves, is no trace of the package.)
paths_below() {
    (cd "$1" && find . \( -not -type d -o -name 'credit-banner*' \) |
        grep -vE "^\./var/lib/(dpkg|rpm)/|^\./var/log/" | LC_ALL=C sort)
}

@test "installed by dpkg into a root of its own, the program runs there; purged, it leaves nothing" {
    require_tool dpkg
    local root=$BATS_TEST_TMPDIR/dpkg-root before
    make_system_root "$root"
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
    touch "$root/var/lib/dpkg/status"
    if [[ $BANNER_DEB_ARCH != "$(dpkg --print-architecture)" ]]; then
        dpkg --root="$root" --add-architecture "$BANNER_DEB_ARCH"
    fi
    before=$(paths_below "$root")
    dpkg --root="$root" --install "$DEB"
    [[ $(dpkg-query --root="$root" --show --showformat='${db:Status-Status}' credit-banner) == installed ]]
    BANNER_EXE=$root/usr/bin/credit-banner run_banner
    assert_banner_run
    dpkg --root="$root" --purge credit-banner
    [[ $(paths_below "$root") == "$before" ]] || {
        diff <(echo "$before") <(paths_below "$root")
        return 1
    }
}

@test "installed by rpm into a root of its own, the program runs there; erased, it leaves nothing" {
    require_tool rpm
    local root=$BATS_TEST_TMPDIR/rpm-root before rpm_options=(--root "$BATS_TEST_TMPDIR/rpm-root" --dbpath /var/lib/rpm)
    make_system_root "$root"
    rpm "${rpm_options[@]}" --initdb
    before=$(paths_below "$root")
    # rpm installs only its own machine's packages, unless told not to look.
    rpm "${rpm_options[@]}" --install --ignorearch "$RPM"
    rpm "${rpm_options[@]}" --query credit-banner
    BANNER_EXE=$root/usr/bin/credit-banner run_banner
    assert_banner_run
    rpm "${rpm_options[@]}" --erase credit-banner
    [[ $(paths_below "$root") == "$before" ]] || {
        diff <(echo "$before") <(paths_below "$root")
        return 1
    }
}
