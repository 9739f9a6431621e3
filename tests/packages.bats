#!/usr/bin/env bats
# The build's .deb and .rpm hold its files for its machine (their fields and tags are
# scripts/verify-release's, against packaging/release-contract/), and need nothing else;
# Debian's and RPM's own checkers find nothing wrong with them; each installs into a root
# of its own, runs there, and leaves nothing behind when removed.

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"
# shellcheck source=tests/contract.bash
source "$BATS_TEST_DIRNAME/contract.bash"

setup_file() {
    local packages=$BATS_FILE_TMPDIR/packages name
    "${CPACK_COMMAND:-cpack}" --config "$BANNER_BUILD_DIR/CPackConfig.cmake" -B "$packages" \
        >"$packages.log" 2>&1 || {
        cat "$packages.log"
        return 1
    }
    while read -r name; do
        case $name in
        *.deb) export DEB=$packages/$name ;;
        *.rpm) export RPM=$packages/$name ;;
        esac
    done < <(contract_release_files)
    [[ -f ${DEB:?the release contract names no .deb} && -f ${RPM:?the release contract names no .rpm} ]] || {
        echo "cpack made no $DEB or no $RPM:"
        ls "$packages"
        return 1
    }
}

# The architecture the .deb's name ends with: Debian names a package
# <name>_<version>_<architecture>.deb.
deb_arch() {
    local name=${DEB##*_}
    echo "${name%.deb}"
}

# Checks that a package's unpacked files are the build's: the executable byte for byte,
# the manual page once uncompressed, the SBOM and, where there is one, the licence.
assert_build_files() {
    local root=$1
    cmp "$BANNER_EXE" "$root/usr/bin/credit-banner"
    zcat "$root/usr/share/man/man1/credit-banner.1.gz" | cmp "${BANNER_MAN_PAGE:?}" -
    cmp "$BANNER_NOTICES/credit-banner.cdx.json" "$root/usr/share/doc/credit-banner/credit-banner.cdx.json"
    if [[ -e $root/usr/share/licenses ]]; then
        cmp "$BANNER_SOURCE_DIR/LICENSE" "$root/usr/share/licenses/credit-banner/LICENSE"
    fi
}

# Compares a listing with the contract's, both "<type and mode>|<owner>|<path>|<time>" lines.
assert_listing() {
    [[ $1 == "$2" ]] || {
        diff <(echo "$2") <(echo "$1")
        return 1
    }
}

@test "the .deb holds the contract's files, dated the release, each the build's" {
    require_tool dpkg-deb
    local time listed
    time=$(date -u -d "@$(release_time_expected)" '+%F %T')
    listed=$(dpkg-deb --fsys-tarfile "$DEB" | TZ=UTC tar --list --verbose --full-time |
        awk '{ print $1 "|" $2 "|" $6 "|" $4 " " $5 }')
    assert_listing "$listed" "$(contract_rows deb "type and mode" owner path | sed "s/\$/|$time/")"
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

@test "the .rpm holds the contract's files, dated the release, each the build's" {
    require_tool rpm
    local listed
    listed=$(rpm --query --package --queryformat \
        '[%{FILEMODES:perms}|%{FILEUSERNAME}/%{FILEGROUPNAME}|%{FILENAMES}|%{FILEMTIMES}\n]' "$RPM")
    assert_listing "$listed" "$(contract_rows rpm "type and mode" owner path | sed "s/\$/|$(release_time_expected)/")"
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

# Prints the given PATH without its sbin folders.
without_sbin() {
    local folder folders kept=()
    IFS=: read -ra folders <<<"$1"
    for folder in "${folders[@]}"; do
        [[ $folder == */sbin ]] || kept+=("$folder")
    done
    (IFS=: && echo "${kept[*]}")
}

@test "installed by dpkg into a root of its own, the program runs there; purged, it leaves nothing" {
    require_tool dpkg
    local root=$BATS_TEST_TMPDIR/dpkg-root before
    make_system_root "$root"
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/log"
    touch "$root/var/lib/dpkg/status"
    # As a normal user too, whose login PATH has no sbin folder, as root's has; and logging
    # in the root, not in the machine's log. dpkg stops where PATH has no ldconfig and
    # start-stop-daemon, so it is given the sbin folders, as it expects of its caller.
    local login_path
    login_path=$(without_sbin "$PATH")
    local PATH=$login_path
    local dpkg_in_root=(env "PATH=$PATH:/usr/local/sbin:/usr/sbin:/sbin"
        dpkg --force-not-root --root="$root" --log="$root/var/log/dpkg.log")
    if [[ $(deb_arch) != "$(dpkg --print-architecture)" ]]; then
        "${dpkg_in_root[@]}" --add-architecture "$(deb_arch)"
    fi
    before=$(paths_below "$root")
    "${dpkg_in_root[@]}" --install "$DEB"
    [[ $(dpkg-query --root="$root" --show --showformat='${db:Status-Status}' credit-banner) == installed ]]
    BANNER_EXE=$root/usr/bin/credit-banner run_banner
    assert_banner_run
    "${dpkg_in_root[@]}" --purge credit-banner
    [[ $(paths_below "$root") == "$before" ]] || {
        diff <(echo "$before") <(paths_below "$root")
        return 1
    }
}

@test "installed by rpm into a root of its own, the program runs there; erased, it leaves nothing" {
    require_tool rpm
    # rpm changes its root to the folder, which takes root, or a user namespace of one's own.
    if ((EUID != 0)) && ! unshare --user --map-root-user true 2>/dev/null; then
        skip "rpm installs into a root of its own by changing its root, which takes root or a user namespace"
    fi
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
