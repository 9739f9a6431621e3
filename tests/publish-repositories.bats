#!/usr/bin/env bats
# scripts/publish-repositories adds a verified release to signed apt and dnf repositories
# that keep every release published before: the files users and their package managers
# read, each index listing every machine's package with its bytes, each signature made by
# the key given, the same bytes for the same releases and key; where it cannot publish, it
# fails saying why and leaves the repository as it was. The keys are made for the test;
# apt and dnf themselves read the repositories in repositories-apt.bats and
# repositories-dnf.bats.

# shellcheck source=tests/repository_helper.bash
source "$BATS_TEST_DIRNAME/repository_helper.bash"

setup_file() {
    mkdir -p "$keys"
    make_key releaser
    make_key protected "long passphrase"
    make_key another
    make_key ecdsa "" nistp256
}

setup() {
    require_releases
    make_checkout
    repository=$BATS_TEST_TMPDIR/published/repository
    mkdir -p "${repository%/*}"
}

# The public key of the given name, as a binary keyring.
dearmored() { gpg --batch --dearmor <"$keys/$1.pub"; }

# The fields of every stanza of a deb822 file, one "Field: value" a line, a blank line
# between stanzas.
stanzas() {
    /usr/bin/python3 -c '
import sys
from debian import deb822
for stanza in deb822.Deb822.iter_paragraphs(open(sys.argv[1])):
    for field, value in stanza.items():
        print(f"{field}: {value}")
    print()
' "$1"
}

# "<name> <version> <arch> <sha256> <location>" of each package that the dnf repository's
# primary index lists, in its order.
rpm_index() {
    local primary
    primary=$(sed -n 's|.*<location href="\(repodata/[^"]*-primary.xml.gz\)"/>.*|\1|p' "$1/rpm/repodata/repomd.xml")
    zcat "$1/rpm/$primary" | /usr/bin/python3 -c '
import sys
import xml.etree.ElementTree as tree
common = "{http://linux.duke.edu/metadata/common}"
for package in tree.parse(sys.stdin).getroot():
    version = package.find(common + "version")
    print(package.findtext(common + "name"), version.get("ver") + "-" + version.get("rel"),
          package.findtext(common + "arch"), package.findtext(common + "checksum"),
          package.find(common + "location").get("href"))
'
}

# The Debian architecture and RPM machine of each build released as packages.
package_machines() {
    table_select builds formats arch rpm | awk -F'|' '$1 ~ /deb/ { print $2, $3 }'
}

@test "a published release gives both repositories, the public key, and the two files users drop in" {
    publish "$first" "$repository"
    diff <(sed '/^#/d; s/<version>/'"$first"'/' "$BATS_TEST_DIRNAME/fixtures/repositories/layout") \
        <(cd "$repository" && find . -type f ! -path './rpm/repodata/*.xml.gz' -printf '%P\n' | LC_ALL=C sort)
    for file in credit-banner.sources credit-banner.repo; do
        diff <(sed "s|<url>|file://$repository|g" "$BATS_TEST_DIRNAME/fixtures/repositories/$file") "$repository/$file"
    done
    # The release went through the verifier first.
    [[ $(<"$checkout/verified") == "$releases/$first" ]]
    # The keyring is binary, the other armoured, and both are the releaser's public key alone.
    [[ $(head -c 1 "$repository/credit-banner.gpg" | od -An -tx1) != " 2d" ]]
    [[ $(head -n 1 "$repository/credit-banner.asc") == "-----BEGIN PGP PUBLIC KEY BLOCK-----" ]]
    for file in credit-banner.gpg credit-banner.asc; do
        [[ $(gpg --batch --with-colons --show-keys "$repository/$file" | awk -F: '$1 == "fpr" { print $10 }') == \
            "$(<"$keys/releaser.fingerprint")" ]]
        [[ $(gpg --batch --with-colons --show-keys "$repository/$file" | cut -d: -f1 | sort -u | xargs) == "fpr pub uid" ]]
    done
    [[ -z $(find "$repository" \( -type f ! -perm 0644 \) -o \( -type d ! -perm 0755 \)) ]]
}

@test "the apt index of each machine lists its package with the release's bytes, under a Release signed by the key" {
    local apt=$repository/apt arch machine deb expected
    publish "$first" "$repository"
    while read -r arch machine; do
        deb=credit-banner_${first}_$arch.deb
        cmp "$releases/$first/$deb" "$apt/pool/main/c/credit-banner/$deb"
        expected=$(
            dpkg-deb --field "$releases/$first/$deb" Package Version Architecture
            echo "Filename: pool/main/c/credit-banner/$deb"
            echo "Size: $(stat -c %s "$releases/$first/$deb")"
            echo "SHA256: $(sha256sum <"$releases/$first/$deb" | cut -d' ' -f1)"
        )
        diff <(echo "$expected" | LC_ALL=C sort) <(stanzas "$apt/dists/stable/main/binary-$arch/Packages" |
            grep -E '^(Package|Version|Architecture|Filename|Size|SHA256):' | LC_ALL=C sort)
        cmp "$apt/dists/stable/main/binary-$arch/Packages" <(zcat "$apt/dists/stable/main/binary-$arch/Packages.gz")
    done < <(package_machines)
    # The Release: the suite, every machine, the release's time, the key that signs it, and
    # the checksum of every index; no Valid-Until.
    local release=$apt/dists/stable/Release
    diff <(printf '%s\n' "Architectures: amd64 arm64 armel i386 ppc64el s390x riscv64" "Codename: stable" "Components: main" \
        "Date: $(LC_ALL=C date -u -d @1790000000 '+%a, %d %b %Y %H:%M:%S UTC')" "Label: credit-banner" \
        "Origin: credit-banner" "Signed-By: $(<"$keys/releaser.fingerprint")" "Suite: stable") \
        <(stanzas "$release" | grep -E '^(Architectures|Codename|Components|Date|Label|Origin|Signed-By|Suite|Valid-Until):')
    diff <(cd "$apt/dists/stable" && find main -type f -printf '%P\n' | LC_ALL=C sort |
        while read -r index; do echo " $(sha256sum <"main/$index" | cut -d' ' -f1) $(stat -c %s "main/$index") main/$index"; done) \
        <(sed -n '/^SHA256:/,/^[^ ]/p' "$release" | sed -n 's/^ \([0-9a-f]*\) *\([0-9]*\) \(.*\)$/ \1 \2 \3/p')
    [[ $(grep -cE '^(MD5Sum|SHA1):' "$release") == 0 ]]
    dearmored releaser >"$BATS_TEST_TMPDIR/releaser.gpg"
    gpgv --keyring "$BATS_TEST_TMPDIR/releaser.gpg" "$release.gpg" "$release"
    gpgv --keyring "$BATS_TEST_TMPDIR/releaser.gpg" --output "$BATS_TEST_TMPDIR/signed" "$apt/dists/stable/InRelease"
    cmp "$release" "$BATS_TEST_TMPDIR/signed"
}

@test "the dnf index lists each machine's package, signed by the key, under a signed repomd.xml" {
    local arch machine rpm rpmdb=$BATS_TEST_TMPDIR/rpmdb
    publish "$first" "$repository"
    diff <(package_machines | while read -r arch machine; do
        rpm=credit-banner-$first-1.$machine.rpm
        echo "credit-banner $first-1 $machine $(sha256sum <"$repository/rpm/packages/$rpm" | cut -d' ' -f1) packages/$rpm"
    done | LC_ALL=C sort) <(rpm_index "$repository" | LC_ALL=C sort)
    # Each package is the release's, with the key's signature added.
    mkdir -p "$rpmdb"
    rpmkeys --dbpath "$rpmdb" --import "$keys/releaser.pub"
    package_machines | while read -r arch machine; do
        rpm=credit-banner-$first-1.$machine.rpm
        rpmkeys --dbpath "$rpmdb" --checksig "$repository/rpm/packages/$rpm" | grep -q ': digests signatures OK$'
        [[ $(rpmkeys --dbpath "$rpmdb" --checksig "$releases/$first/$rpm") != *signatures* ]]
        diff <(rpm --dbpath "$rpmdb" -qp --qf '[%{FILENAMES} %{FILEDIGESTS}\n]%{SHA256HEADER}\n' "$releases/$first/$rpm" 2>/dev/null) \
            <(rpm --dbpath "$rpmdb" -qp --qf '[%{FILENAMES} %{FILEDIGESTS}\n]%{SHA256HEADER}\n' "$repository/rpm/packages/$rpm" 2>/dev/null)
    done
    dearmored releaser >"$BATS_TEST_TMPDIR/releaser.gpg"
    gpgv --keyring "$BATS_TEST_TMPDIR/releaser.gpg" "$repository/rpm/repodata/repomd.xml.asc" "$repository/rpm/repodata/repomd.xml"
}

@test "a later release is published beside the earlier one, which stays as it was" {
    local arch machine
    publish "$first" "$repository"
    cp -R "$repository" "$BATS_TEST_TMPDIR/before"
    publish "$later" "$repository"
    while read -r arch machine; do
        [[ $(stanzas "$repository/apt/dists/stable/main/binary-$arch/Packages" | sed -n 's/^Version: //p' | LC_ALL=C sort) == \
            "$first"$'\n'"$later" ]]
        cmp "$BATS_TEST_TMPDIR/before/apt/pool/main/c/credit-banner/credit-banner_${first}_$arch.deb" \
            "$repository/apt/pool/main/c/credit-banner/credit-banner_${first}_$arch.deb"
        cmp "$BATS_TEST_TMPDIR/before/rpm/packages/credit-banner-$first-1.$machine.rpm" \
            "$repository/rpm/packages/credit-banner-$first-1.$machine.rpm"
        [[ $(rpm_index "$repository" | awk -v m="$machine" '$3 == m { print $2 }' | LC_ALL=C sort) == \
            "$first-1"$'\n'"$later-1" ]]
    done < <(package_machines)
    [[ $(jq -r '.releases[] | .version' "$repository/credit-banner-repository.json") == "$first"$'\n'"$later" ]]
    grep -qx "Date: $(LC_ALL=C date -u -d @1790086400 '+%a, %d %b %Y %H:%M:%S UTC')" "$repository/apt/dists/stable/Release"
}

# Every file below a folder, with its mode and checksum, and every folder with its mode.
snapshot() {
    (cd "$1" && find . -printf '%P %y %m\n' | LC_ALL=C sort &&
        find . -type f -print0 | LC_ALL=C sort -z | xargs -0r sha256sum)
}

@test "the same releases and key give the same repository, elsewhere, later, in the other order, in another setting" {
    local other=$BATS_TEST_TMPDIR/elsewhere/another\ folder
    publish "$first" "$repository"
    publish "$later" "$repository"
    snapshot "$repository" >"$BATS_TEST_TMPDIR/made"
    publish "$later" "$repository"
    diff "$BATS_TEST_TMPDIR/made" <(snapshot "$repository")
    # Another folder, 400 days on, the later release first, another umask, time zone, locale and
    # temporary folder (the clock alone: faketime would shift the times of files too), and the
    # settings of gpg, apt and rpm that the caller's environment could name.
    mkdir -p "$BATS_TEST_TMPDIR/elsewhere" "$BATS_TEST_TMPDIR/tmp" "$BATS_TEST_TMPDIR/no-rpm-settings"
    echo 'APT::FTPArchive::Release::Label "another";' >"$BATS_TEST_TMPDIR/apt.conf"
    for version in "$later" "$first"; do
        (umask 0077 && TZ=Pacific/Chatham LC_ALL=C.UTF-8 TMPDIR=$BATS_TEST_TMPDIR/tmp NO_FAKE_STAT=1 \
            GNUPGHOME=$keys/another.home APT_CONFIG=$BATS_TEST_TMPDIR/apt.conf \
            RPM_CONFIGDIR=$BATS_TEST_TMPDIR/no-rpm-settings \
            faketime -f '+400d' env CREDIT_BANNER_REPOSITORY_KEY="$keys/releaser.key" "$checkout/scripts/publish-repositories" \
            --url "file://$repository" "$releases/$version" "$other" </dev/null >/dev/null)
    done
    diff "$BATS_TEST_TMPDIR/made" <(snapshot "$other")
}

@test "where the project publishes its minisign.pub, the release is verified with it" {
    echo "the project's public key" >"$checkout/minisign.pub"
    publish "$first" "$repository"
    [[ $(<"$checkout/verified") == "--public-key minisign.pub $releases/$first" ]]
}

@test "a key with a passphrase signs, given its passphrase on standard input" {
    CREDIT_BANNER_REPOSITORY_KEY=$keys/protected.key "$checkout/scripts/publish-repositories" \
        --url "file://$repository" "$releases/$first" "$repository" <<<"long passphrase"
    dearmored protected >"$BATS_TEST_TMPDIR/protected.gpg"
    gpgv --keyring "$BATS_TEST_TMPDIR/protected.gpg" "$repository/rpm/repodata/repomd.xml.asc" "$repository/rpm/repodata/repomd.xml"
}

# Each row: a condition that publishing the later release into the repository of the first
# must fail in, set up by the function of that name, and what the failure must say. Each
# sets case_key (a key's name), case_release (a folder), case_passphrase and case_env
# (assignments for env) as the case needs.
broken_publishings='
without_key_variable          CREDIT_BANNER_REPOSITORY_KEY must name
without_key_file              which is no file this user can read
with_no_openpgp_key           holds no OpenPGP key
with_public_key_only          holds no secret key, only a public one
with_another_key              is signed with the key
with_ecdsa_key                signs with neither an RSA nor an Ed25519 key
with_wrong_passphrase         could not sign
with_key_in_repository        lies in the repository
with_release_failing_verification  is no whole, verified release
without_verifier              there is no scripts/verify-release
with_version_of_another_commit  is published already, made from commit
with_folder_of_another_tool   has no credit-banner-repository.json
with_half_written_folder      did not write, or has changed since
with_changed_index            the files above differ from its record
with_planted_link             did not write, or has changed since
with_run_in_progress          another run is publishing
without_createrepo            createrepo_c not found
without_rpmsign               rpmsign not found
with_bad_url                  --url must be
with_odd_temporary_folder     may hold only letters, digits
with_silent_apt_ftparchive    are not those of their Debian packages
with_silent_createrepo        are not those of their Debian packages
'
without_key_variable() { case_key=""; }
without_key_file() { case_key=$keys/missing.key; }
with_no_openpgp_key() { echo "not a key" >"$BATS_TEST_TMPDIR/junk.key" && case_key=$BATS_TEST_TMPDIR/junk.key; }
with_public_key_only() { case_key=$keys/releaser.pub; }
with_another_key() { case_key=$keys/another.key; }
with_ecdsa_key() { case_key=$keys/ecdsa.key; }
with_wrong_passphrase() {
    rm -rf "$repository" && CREDIT_BANNER_REPOSITORY_KEY=$keys/protected.key "$checkout/scripts/publish-repositories" \
        --url "file://$repository" "$releases/$first" "$repository" <<<"long passphrase" >/dev/null
    case_key=$keys/protected.key case_passphrase="wrong passphrase"
}
with_key_in_repository() { cp "$keys/releaser.key" "$checkout/" && case_key=$checkout/releaser.key; }
with_release_failing_verification() {
    cp -R "$releases/$later" "$BATS_TEST_TMPDIR/release"
    change_byte "$BATS_TEST_TMPDIR/release/credit-banner_${later}_amd64.deb" 200
    case_release=$BATS_TEST_TMPDIR/release
}
without_verifier() { rm "$checkout/scripts/verify-release"; }
# The first version again, said to be made from another commit.
with_version_of_another_commit() {
    local tree=$BATS_TEST_TMPDIR/source/credit-banner-$first
    cp -R "$releases/$first" "$BATS_TEST_TMPDIR/release"
    mkdir -p "$tree/cmake/configure"
    echo "0123456789abcdef0123456789abcdef01234567 1790000000" >"$tree/cmake/configure/exported-commit.txt"
    tar -czf "$BATS_TEST_TMPDIR/release/credit-banner-$first.tar.gz" -C "$BATS_TEST_TMPDIR/source" "credit-banner-$first"
    (cd "$BATS_TEST_TMPDIR/release" && sha256sum "credit-banner-$first.tar.gz" >"credit-banner-$first.tar.gz.sha256")
    case_release=$BATS_TEST_TMPDIR/release
}
with_folder_of_another_tool() {
    rm -rf "$repository" && mkdir -p "$repository/conf" "$repository/db"
    echo "Codename: stable" >"$repository/conf/distributions"
}
with_half_written_folder() { rm "$repository/rpm/repodata/repomd.xml.asc"; }
with_changed_index() { sed -i 's/^Version: .*/Version: 9.9/' "$repository/apt/dists/stable/main/binary-amd64/Packages"; }
with_planted_link() { ln -s /etc/passwd "$repository/apt/passwd"; }
with_run_in_progress() { case_holder=(flock --no-fork "${repository%/*}" sleep 60); }
tools_except() {
    commands_except "$BATS_TEST_TMPDIR/tools" "$@"
    case_env+=("PATH=$BATS_TEST_TMPDIR/tools")
}
without_createrepo() { tools_except createrepo_c; }
without_rpmsign() { tools_except rpmsign; }
with_bad_url() { case_url="file://$repository with a blank"; }
with_odd_temporary_folder() { mkdir -p "$BATS_TEST_TMPDIR/tmp/a b" && case_env+=("TMPDIR=$BATS_TEST_TMPDIR/tmp/a b"); }
# A tool that succeeds and writes nothing, first on PATH: not the tool of its package.
faked() {
    mkdir -p "$BATS_TEST_TMPDIR/fakes"
    printf '#!/bin/sh
exit 0
' >"$BATS_TEST_TMPDIR/fakes/$1" && chmod +x "$BATS_TEST_TMPDIR/fakes/$1"
    case_env+=("PATH=$BATS_TEST_TMPDIR/fakes:$PATH")
}
with_silent_apt_ftparchive() { faked apt-ftparchive; }
with_silent_createrepo() { faked createrepo_c; }

@test "publishing that cannot be done fails saying why, and leaves the repository as it was" {
    local change message holder
    publish "$first" "$BATS_TEST_TMPDIR/first"
    while read -r change message; do
        [[ -n $change ]] || continue
        rm -rf "$repository" "$BATS_TEST_TMPDIR"/{release,source,tools,fakes,tmp} \
            "$checkout/releaser.key"
        make_checkout
        cp -R "$BATS_TEST_TMPDIR/first" "$repository"
        case_key=$keys/releaser.key case_release=$releases/$later case_passphrase="" case_env=() case_holder=()
        case_url=file://$repository
        "$change"
        snapshot "$repository" >"$BATS_TEST_TMPDIR/before"
        holder=""
        if ((${#case_holder[@]} > 0)); then
            "${case_holder[@]}" 3>&- &
            holder=$!
            while flock --nonblock "${repository%/*}" true; do sleep 0.1; done
        fi
        run env "${case_env[@]}" CREDIT_BANNER_REPOSITORY_KEY="$case_key" "$checkout/scripts/publish-repositories" \
            --url "$case_url" "$case_release" "$repository" <<<"$case_passphrase"
        [[ -z $holder ]] || { kill "$holder" && wait "$holder" || true; }
        [[ $status -eq 1 && $output == *"$message"* ]] || {
            echo "$change: status $status, said: $output"
            return 1
        }
        diff "$BATS_TEST_TMPDIR/before" <(snapshot "$repository") || {
            echo "$change changed the repository"
            return 1
        }
        [[ $(find "${repository%/*}" -mindepth 1 -maxdepth 1 -printf '%f\n') == repository ]] || {
            echo "$change left: $(find "${repository%/*}" -mindepth 1 -maxdepth 1 -printf '%f ')"
            return 1
        }
    done <<<"$broken_publishings"
}

@test "a release that fails the real release verifier is not published" {
    [[ -x $BANNER_SOURCE_DIR/scripts/verify-release ]] ||
        skip "the source tree has no scripts/verify-release"
    # The releases made for these tests hold two machines' packages alone, no whole release.
    run env CREDIT_BANNER_REPOSITORY_KEY="$keys/releaser.key" "$BANNER_SOURCE_DIR/scripts/publish-repositories" \
        --url "file://$repository" "$releases/$first" "$repository" </dev/null
    [[ $status -eq 1 && $output == *"is no whole, verified release"* && ! -e $repository ]]
}

@test "what a stopped run left beside the repository goes, but the repository it renamed aside is kept" {
    publish "$first" "$repository"
    mkdir -p "$repository.partial.Ab12Cd/apt" "$repository.previous.Ef34Gh"
    publish "$later" "$repository"
    [[ $(find "${repository%/*}" -mindepth 1 -maxdepth 1 -printf '%f\n') == repository ]]
    # Stopped between the two renames: no repository, and the old one aside.
    mkdir "$repository.previous.Ij56Kl"
    mv "$repository" "$repository.previous.Ij56Kl/repository"
    run env CREDIT_BANNER_REPOSITORY_KEY="$keys/releaser.key" "$checkout/scripts/publish-repositories" \
        --url "file://$repository" "$releases/$later" "$repository" </dev/null
    [[ $status -eq 1 && $output == *"previous.Ij56Kl/repository is the repository as it was"* ]]
    [[ ! -e $repository && -f $repository.previous.Ij56Kl/repository/credit-banner-repository.json ]]
}

@test "a first publishing that fails leaves no folder" {
    run env CREDIT_BANNER_REPOSITORY_KEY="$keys/releaser.pub" "$checkout/scripts/publish-repositories" \
        --url "file://$repository" "$releases/$first" "$repository" </dev/null
    [[ $status -eq 1 && $output == *"holds no secret key"* ]]
    [[ -z $(ls -A "${repository%/*}") ]]
}

@test "two runs at once: each publishes whole or fails saying another runs, and the repository is one run's" {
    local runs=() status failed=0 one
    publish "$first" "$BATS_TEST_TMPDIR/alone"
    publish "$later" "$BATS_TEST_TMPDIR/alone"
    publish "$first" "$repository"
    for one in 1 2 3; do
        CREDIT_BANNER_REPOSITORY_KEY=$keys/releaser.key "$checkout/scripts/publish-repositories" \
            --url "file://$BATS_TEST_TMPDIR/alone" "$releases/$later" "$repository" </dev/null \
            >"$BATS_TEST_TMPDIR/run-$one" 2>&1 &
        runs+=($!)
    done
    for one in 1 2 3; do
        status=0
        wait "${runs[one - 1]}" || status=$?
        if ((status != 0)); then
            grep -q "another run is publishing" "$BATS_TEST_TMPDIR/run-$one" || {
                cat "$BATS_TEST_TMPDIR/run-$one"
                return 1
            }
            failed=$((failed + 1))
        fi
    done
    ((failed < 3))
    diff <(snapshot "$BATS_TEST_TMPDIR/alone") <(snapshot "$repository")
}

# Each row: a change that the judges of these tests must see, made by the function of that
# name in a copy of a folder, or a stand-in program that does not print the banner as the
# program does.
@test "the judges of the repository tests tell a changed folder, a left file and a wrong banner" {
    local folder=$BATS_TEST_TMPDIR/folder copy=$BATS_TEST_TMPDIR/copy change
    mkdir -p "$folder/a" && echo one >"$folder/a/file" && chmod 0644 "$folder/a/file"
    for change in 'chmod 0600 a/file' 'echo two >a/file' 'mkdir b' 'mv a/file a/other' 'ln -s file a/link'; do
        rm -rf "$copy" && cp -Rp "$folder" "$copy"
        diff <(snapshot "$folder") <(snapshot "$copy")
        (cd "$copy" && eval "$change")
        ! diff <(snapshot "$folder") <(snapshot "$copy") >/dev/null || {
            echo "snapshot does not see: $change"
            return 1
        }
    done
    # A root after removal: the package managers' records do not count, anything else does.
    rm -rf "$copy" && cp -Rp "$folder" "$copy"
    mkdir -p "$copy/var/lib/dpkg" "$copy/root/.rpmdb" && touch "$copy/var/lib/dpkg/status" "$copy/root/.rpmdb/db"
    [[ $(paths_below "$folder") == "$(paths_below "$copy")" ]]
    for left in usr/bin/credit-banner usr/share/doc/credit-banner/copyright etc/credit-banner.conf; do
        mkdir -p "$copy/${left%/*}" && touch "$copy/$left"
        [[ $(paths_below "$folder") != "$(paths_below "$copy")" ]] || {
            echo "paths_below does not see $left"
            return 1
        }
        rm "$copy/$left"
    done
    local stand_in=$BATS_TEST_TMPDIR/stand-in banner=$BATS_TEST_DIRNAME/fixtures/banner.txt
    for program in "cat '$banner'" "cat '$banner'; echo" "head -c -1 '$banner'" "cat '$banner'; exit 1" \
        "cat '$banner'; echo note >&2" "tr o 0 <'$banner'"; do
        printf '#!/bin/sh\n%s\n' "$program" >"$stand_in" && chmod +x "$stand_in"
        if [[ $program == "cat '$banner'" ]]; then
            assert_prints_banner "$stand_in"
        elif assert_prints_banner "$stand_in" >/dev/null; then
            echo "assert_prints_banner takes: $program"
            return 1
        fi
    done
}
