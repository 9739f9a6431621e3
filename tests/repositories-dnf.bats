#!/usr/bin/env bats
# dnf installs credit-banner from the published repository as a user sets it up: the key,
# the repository file and the install, into a throwaway root of its own (--installroot),
# with both the packages' and the repository's signatures checked (gpgcheck,
# repo_gpgcheck); upgrades it to a later release published into the same folder; removes
# it, leaving nothing; and refuses a changed repomd.xml, a package that is unsigned or that
# another key signed, and a repository whose key is not the one the user took. dnf and rpm
# change their root to the folder, which takes root or a user namespace of one's own.

# shellcheck source=tests/repository_helper.bash
source "$BATS_TEST_DIRNAME/repository_helper.bash"

setup_file() {
    mkdir -p "$keys"
    make_key releaser
    make_key another
}

setup() {
    require_releases
    require_tool dnf && require_tool rpm && require_tool createrepo_c
    as_root=()
    if ((EUID != 0)); then
        unshare --user --map-root-user true 2>/dev/null ||
            skip "dnf installs into a root of its own by changing its root, which takes root or a user namespace"
        as_root=(unshare --user --map-root-user)
    fi
    machine=$(build_cell static rpm)
    [[ $machine == "$(uname -m)" ]] || skip "the static build's packages are for $machine, and this machine is $(uname -m)"
    make_checkout
    repository=$BATS_TEST_TMPDIR/published/repository
    mkdir -p "${repository%/*}"
}

# Makes a root for dnf in the given folder, set up as the README tells a user: the
# repository's key taken by rpm there, and its repository file among dnf's. dnf reads no
# settings of the machine's: its configuration, repositories and cache are the root's.
make_dnf_root() {
    local root=$1 repository=$2
    mkdir -p "$root"/etc/{dnf,yum.repos.d} "$root"/usr/{bin,share/{doc,licenses,man/man1}}
    touch "$root/etc/dnf/dnf.conf"
    cp "$repository/credit-banner.repo" "$root/etc/yum.repos.d/"
    rpm_in "$root" --import "$repository/credit-banner.asc"
}

# rpm and dnf in the given root, as root there. Debian's rpm keeps its database in the
# home folder: the root's /root, whoever runs the test.
rpm_in() {
    local root=$1
    shift
    env HOME=/root "${as_root[@]}" rpm --root "$root" "$@"
}
dnf_in() {
    local root=$1
    shift
    env HOME=/root "${as_root[@]}" dnf --installroot="$root" --config="$root/etc/dnf/dnf.conf" \
        --setopt=reposdir="$root/etc/yum.repos.d" \
        --releasever=1 --assumeyes --refresh "$@"
}

# Prints the version of credit-banner installed in the given root, nothing where none is.
installed_version() {
    local version
    if version=$(rpm_in "$1" --query --queryformat '%{VERSION}' credit-banner 2>/dev/null); then
        echo "$version"
    fi
}

@test "the README gives the three lines that the root of each case follows" {
    grep -qxF 'sudo rpm --import <repository>/credit-banner.asc' "$BANNER_SOURCE_DIR/README.md"
    grep -qxF 'sudo curl -fsSLo /etc/yum.repos.d/credit-banner.repo <repository>/credit-banner.repo' "$BANNER_SOURCE_DIR/README.md"
    grep -qxF 'sudo dnf install credit-banner' "$BANNER_SOURCE_DIR/README.md"
}

@test "dnf installs the published release, signatures checked, upgrades it to the later one, and removes it" {
    local root=$BATS_TEST_TMPDIR/root before
    publish "$first" "$repository"
    make_dnf_root "$root" "$repository"
    before=$(paths_below "$root")
    dnf_in "$root" install credit-banner
    [[ $(installed_version "$root") == "$first" ]]
    assert_prints_banner "$root/usr/bin/credit-banner"

    publish "$later" "$repository"
    dnf_in "$root" upgrade
    [[ $(installed_version "$root") == "$later" ]]
    assert_prints_banner "$root/usr/bin/credit-banner"

    dnf_in "$root" remove credit-banner
    [[ -z $(installed_version "$root") ]]
    diff <(echo "$before") <(paths_below "$root")
}

# Each row: a change to the published repository, made by the function of that name, after
# which dnf must not install credit-banner, and what it must say.
tamperings='
changed_repomd              Bad GPG signature
repomd_signed_by_another    repomd.xml GPG signature verification error
unsigned_package            is not signed
package_signed_by_another   are not correct for this package
key_of_another              repomd.xml GPG signature verification error
'
repodata() { echo "$1/rpm/repodata"; }
changed_repomd() { sed -i 's|<revision>\([0-9]*\)</revision>|<revision>1\1</revision>|' "$(repodata "$1")/repomd.xml"; }
sign_repomd() {
    gpg --homedir "$keys/$2.home" --batch --yes --armor --detach-sign \
        --output "$(repodata "$1")/repomd.xml.asc" "$(repodata "$1")/repomd.xml"
}
repomd_signed_by_another() { sign_repomd "$1" another; }
# The package replaced, and the index made again and signed by the repository's key, so
# that only the package's own signature is wrong.
replace_package() {
    local rpm=credit-banner-$first-1.$machine.rpm
    cp "$releases/$first/$rpm" "$1/rpm/packages/$rpm"
    if [[ $2 != unsigned ]]; then
        HOME=$BATS_TEST_TMPDIR rpmsign --define "__gpg $(command -v gpg)" --define "_gpg_path $keys/$2.home" \
            --define "_gpg_name $(<"$keys/$2.fingerprint")" --addsign "$1/rpm/packages/$rpm" >/dev/null 2>&1
    fi
    rm -rf "$(repodata "$1")"
    createrepo_c --quiet --no-database "$1/rpm"
    sign_repomd "$1" releaser
}
unsigned_package() { replace_package "$1" unsigned; }
package_signed_by_another() { replace_package "$1" another; }
key_of_another() {
    cp "$keys/another.pub" "$1/credit-banner.asc"
}

@test "dnf refuses a changed repomd.xml, an unsigned package, another key's signatures, and another key" {
    local change message repository root said
    while read -r change message; do
        [[ -n $change ]] || continue
        repository=$BATS_TEST_TMPDIR/$change/repository root=$BATS_TEST_TMPDIR/$change/root
        mkdir -p "${repository%/*}"
        publish "$first" "$repository"
        "$change" "$repository"
        make_dnf_root "$root" "$repository"
        said=$(dnf_in "$root" install credit-banner 2>&1) && {
            echo "$change: dnf installed it: $said"
            return 1
        }
        [[ $said == *"$message"* && -z $(installed_version "$root") && ! -e $root/usr/bin/credit-banner ]] || {
            echo "$change: dnf said: $said"
            return 1
        }
    done <<<"$tamperings"
}
