#!/usr/bin/env bats
# apt installs credit-banner from the published repository as a user sets it up: the
# keyring, the source and the install, into a throwaway root of its own; upgrades it to a
# later release published into the same folder; removes it, leaving nothing; and refuses
# a repository whose index, Release or signature was changed, or that another key signed.
# As root and as a normal user alike: apt reads and writes only below the root, and dpkg
# installs there (--root, --force-not-root).

# shellcheck source=tests/repository_helper.bash
source "$BATS_TEST_DIRNAME/repository_helper.bash"

setup_file() {
    mkdir -p "$keys"
    make_key releaser
    make_key another
}

setup() {
    require_releases
    require_tool apt-get && require_tool dpkg
    make_checkout
    repository=$BATS_TEST_TMPDIR/published/repository
    mkdir -p "${repository%/*}"
    arch=$(build_cell static arch)
    [[ $arch == "$(dpkg --print-architecture)" ]] ||
        skip "the static build's packages are for $arch, and this machine's apt installs $(dpkg --print-architecture)"
}

# Makes a root for apt and dpkg in the given folder, set up as the README tells a user:
# the repository's keyring among apt's keyrings, its source among apt's sources, with
# Signed-By naming the keyring inside the root. apt reads no settings of the machine's.
make_apt_root() {
    local root=$1 repository=$2
    mkdir -p "$root"/etc/apt/{apt.conf.d,preferences.d,sources.list.d,keyrings} "$root"/var/lib/apt/lists/partial \
        "$root"/var/cache/apt/archives/partial "$root"/var/lib/dpkg/{info,updates} "$root"/var/log/apt "$root"/usr/bin
    touch "$root/var/lib/dpkg/status"
    cp "$repository/credit-banner.gpg" "$root/etc/apt/keyrings/"
    sed "s|^Signed-By: /|Signed-By: $root/|" "$repository/credit-banner.sources" \
        >"$root/etc/apt/sources.list.d/credit-banner.sources"
    cat >"$root/apt.conf" <<CONF
Dir "$root/";
Dir::State::status "$root/var/lib/dpkg/status";
APT::Architecture "$arch";
APT::Architectures { "$arch"; };
APT::Sandbox::User "$(id -un)";
DPkg::Options { "--root=$root"; "--force-not-root"; "--log=$root/var/log/dpkg.log"; };
CONF
}

# Runs apt-get in the given root, answering yes, with none of the caller's settings.
apt_in() {
    local root=$1
    shift
    env -u APT_CONFIG APT_CONFIG="$root/apt.conf" DEBIAN_FRONTEND=noninteractive apt-get -q -y "$@"
}

# Prints the version of credit-banner installed in the given root, nothing where none is.
installed_version() {
    dpkg-query --root="$1" --show --showformat='${db:Status-Status} ${Version}' credit-banner 2>/dev/null |
        sed -n 's/^installed //p'
}

@test "the README gives the three lines that the root of each case follows" {
    grep -qxF 'sudo curl -fsSLo /etc/apt/keyrings/credit-banner.gpg <repository>/credit-banner.gpg' "$BANNER_SOURCE_DIR/README.md"
    grep -qxF 'sudo curl -fsSLo /etc/apt/sources.list.d/credit-banner.sources <repository>/credit-banner.sources' "$BANNER_SOURCE_DIR/README.md"
    grep -qxF 'sudo apt update && sudo apt install credit-banner' "$BANNER_SOURCE_DIR/README.md"
}

@test "apt installs the published release, upgrades it to the later one published beside it, and removes it" {
    local root=$BATS_TEST_TMPDIR/root before
    publish "$first" "$repository"
    make_apt_root "$root" "$repository"
    before=$(paths_below "$root")
    apt_in "$root" update
    apt_in "$root" install credit-banner
    [[ $(installed_version "$root") == "$first" ]]
    assert_prints_banner "$root/usr/bin/credit-banner"

    publish "$later" "$repository"
    apt_in "$root" update
    apt_in "$root" upgrade
    [[ $(installed_version "$root") == "$later" ]]
    assert_prints_banner "$root/usr/bin/credit-banner"

    apt_in "$root" remove credit-banner
    [[ -z $(installed_version "$root") ]]
    diff <(echo "$before") <(paths_below "$root")
}

# Each row: a change to the published repository, made by the function of that name, after
# which apt must not install credit-banner, and what it must say.
tamperings='
changed_packages          Hash Sum mismatch
changed_inrelease         BADSIG
changed_package           mismatch
signed_by_another_key     NO_PUBKEY
keyring_of_another_key    NO_PUBKEY
without_signatures        is not signed
'
packages_of_arch() { echo "$1/apt/dists/stable/main/binary-$arch/Packages"; }
changed_packages() {
    sed -i 's/^Description: .*/Description: a changed description/' "$(packages_of_arch "$1")"
    gzip -9nf --keep "$(packages_of_arch "$1")"
}
changed_inrelease() { sed -i 's/^Label: credit-banner$/Label: credit-bannex/' "$1/apt/dists/stable/InRelease"; }
changed_package() {
    change_byte "$1/apt/pool/main/c/credit-banner/credit-banner_${first}_$arch.deb" 300
}
signed_by_another_key() {
    local suite=$1/apt/dists/stable
    gpg --homedir "$keys/another.home" --batch --yes --clearsign --output "$suite/InRelease" "$suite/Release"
    gpg --homedir "$keys/another.home" --batch --yes --armor --detach-sign --output "$suite/Release.gpg" "$suite/Release"
}
keyring_of_another_key() { gpg --batch --dearmor <"$keys/another.pub" >"$2/etc/apt/keyrings/credit-banner.gpg"; }
without_signatures() { rm "$1/apt/dists/stable/InRelease" "$1/apt/dists/stable/Release.gpg"; }

@test "apt refuses a repository whose index, Release, package or signature changed, or that another key signed" {
    local change message repository root said
    while read -r change message; do
        [[ -n $change ]] || continue
        repository=$BATS_TEST_TMPDIR/$change/repository root=$BATS_TEST_TMPDIR/$change/root
        mkdir -p "${repository%/*}"
        publish "$first" "$repository"
        make_apt_root "$root" "$repository"
        "$change" "$repository" "$root"
        said=$( (apt_in "$root" update && apt_in "$root" install credit-banner) 2>&1) && {
            echo "$change: apt installed it: $said"
            return 1
        }
        [[ $said == *"$message"* && -z $(installed_version "$root") && ! -e $root/usr/bin/credit-banner ]] || {
            echo "$change: apt said: $said"
            return 1
        }
    done <<<"$tamperings"
}
