# shellcheck shell=bash
# What scripts/build-image knows of a static build's release archive, from the build's own
# record, and whether that archive is the one the build makes now, from the source tree as
# git gives it: sourced by it, with the top of the source tree as the working folder.

# Prints what the given build's own record says of the fact the jq filter picks: nothing
# where the build has no record yet.
record_of() {
    [[ -f build/$1/record.json ]] || return 0
    jq -er "$2" "build/$1/record.json"
}

release_archive_of() {
    local name
    name=$(record_of "$1" '.release.files[] | select(endswith(".tar.gz"))')
    [[ -z $name ]] || echo "build/$1/$name"
}

# Prints the times of the archive's entries, once each, in UTC.
entry_dates() {
    tar --list --verbose --full-time --utc --gzip --file="$1" | awk '{ print $4, $5 }' | sort -u
}

# The project's judge of whether a tree's files are its commit's, as the build has it.
release_archive_source_tree=$(realpath -- "${BASH_SOURCE[0]%/*}/../cmake/common/source-tree.py")

# Succeeds when the build's record is of the commit checked out and of the label its
# tracked files give it now, by their bytes, as the build judges them: the version, or the
# version marked as modified. A tree
# without a .git has no commit to compare.
record_of_tree() {
    local preset=$1 changes
    [[ -e .git ]] || return 0
    [[ $(record_of "$preset" .release.commit) == "$(git rev-parse --verify HEAD)" ]] || return
    changes=$(/usr/bin/python3 -I "$release_archive_source_tree" checkout git . "$(git rev-parse --verify HEAD)") || return
    [[ $(record_of "$preset" .release.label) == "$(record_of "$preset" .version)${changes:++modified}" ]]
}

# Succeeds when the archive holds, in its one folder, exactly the files of the build's
# record, each the same to the byte as the file the build makes now.
archive_holds_build() {
    local scratch status=0
    scratch=$(mktemp -d)
    compare_archive "$@" "$scratch" || status=$?
    rm -rf -- "$scratch"
    return "$status"
}

# Unpacks the archive into the given folder, and succeeds when it holds exactly the files
# of the build's record, each the build's file.
compare_archive() {
    local preset=$1 release=$2 scratch=$3 folder path source
    folder=$(record_of "$preset" .release.archive_folder)
    tar --extract --gzip --file="$release" --directory="$scratch" || return
    while IFS=$'\t' read -r path source; do
        cmp --quiet -- "$scratch/$folder/$path" "$source" || return
        rm -- "$scratch/$folder/$path"
    done < <(record_of "$preset" '.components.program[] | [.path, .source] | @tsv')
    [[ -z $(find "$scratch" -type f -print -quit) ]]
}

# Succeeds when the build's archive is that of the commit and tree checked out: its
# record names them, the archive and its checksum file are there and agree, every entry
# is dated the release time, and it holds what the build makes now. Only the content of
# the files counts, never their times.
archive_current() {
    local preset=$1 release time
    record_of_tree "$preset" || return
    release=$(release_archive_of "$preset")
    time=$(record_of "$preset" .release.time)
    [[ -n $time && -f $release && -f $release.sha256 ]] || return
    (cd "build/$preset" && sha256sum --check --strict --quiet -- "${release##*/}.sha256") >/dev/null 2>&1 || return
    [[ $(entry_dates "$release") == "$(date -u -d "@$time" '+%Y-%m-%d %H:%M:%S')" ]] || return
    archive_holds_build "$preset" "$release"
}
