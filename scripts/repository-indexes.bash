# shellcheck shell=bash
# The indexes of the apt and dnf repositories that scripts/publish-repositories writes, made
# by the tools made for them, apt-ftparchive and createrepo_c, over every package the
# repository holds, each time whole.

# The apt repository's one suite and component.
apt_suite=stable apt_component=main

# Writes, in the apt repository of the given folder, whose pool/ holds its packages, the
# index of each given architecture, dists/stable/main/binary-<arch>/Packages, with its
# gzip-compressed copy, and dists/stable/Release, which lists them, dated the given time
# and naming the fingerprint of the key that signs it (apt 2.6 takes Signed-By there as the
# keys that may sign the suite). apt-ftparchive reads no apt settings of the machine's
# (APT_CONFIG names a file that sets none), and lists the packages in name order. The
# Release has no Valid-Until: the repository is signed when a release is published, and
# only then, so a Release that expired would leave users unable to update until the next.
write_apt_indexes() {
    local folder=$1 time=$2 fingerprint=$3 settings=$4
    shift 4
    local architectures=("$@") architecture index date
    printf 'Dir::Etc::Main "/dev/null";\nDir::Etc::Parts "/dev/null";\n' >"$settings"
    # SHA-256 and SHA-512 only: apt 2.6 takes neither MD5 nor SHA-1 as a proof.
    local strong=(-o APT::FTPArchive::MD5=false -o APT::FTPArchive::SHA1=false)
    for architecture in "${architectures[@]}"; do
        index=$folder/dists/$apt_suite/$apt_component/binary-$architecture
        mkdir -p "$index"
        (cd "$folder" && APT_CONFIG=$settings apt-ftparchive "${strong[@]}" --arch "$architecture" packages pool) \
            >"$index/Packages" || return
        gzip -9 --no-name --stdout "$index/Packages" >"$index/Packages.gz" || return
    done
    date=$(LC_ALL=C date -u -d "@$time" '+%a, %d %b %Y %H:%M:%S UTC') || return
    local field fields=(
        Origin=credit-banner Label=credit-banner "Suite=$apt_suite" "Codename=$apt_suite"
        "Components=$apt_component" "Architectures=${architectures[*]}" "Date=$date"
        "Signed-By=$fingerprint" "Description=credit-banner, from its authors"
    )
    local options=()
    for field in "${fields[@]}"; do
        options+=(-o "APT::FTPArchive::Release::$field")
    done
    (cd "$folder/dists/$apt_suite" && APT_CONFIG=$settings apt-ftparchive "${strong[@]}" "${options[@]}" release .) \
        >"$settings.Release" || return
    mv -- "$settings.Release" "$folder/dists/$apt_suite/Release"
}

# Writes the dnf repository's index, repodata/, in the given folder, over the RPM packages
# below it, dated the given time: createrepo_c dates the repository's revision and files
# with it, one worker reads the packages in order, and no sqlite database (whose bytes vary
# from one run to the next) is made; dnf reads the XML.
write_rpm_index() {
    createrepo_c --quiet --no-database --workers 1 --general-compress-type gz \
        --revision "$2" --set-timestamp-to-revision "$1"
}
