# shellcheck shell=bash
# Copies the tracked files of the given source tree into the given new folder, as a commit
# of them would hold them: from a git checkout the files git tracks; from a source release
# all of it but the builds made in it and what git archive added or filled in, whose
# tracked content is git's placeholder.
copy_tracked_files() {
    local tree=$1 copy=$2
    mkdir "$copy"
    if [[ -e $tree/.git ]]; then
        (cd "$tree" && git ls-files -z | tar --null --files-from=- -cf -) | tar -xf - -C "$copy"
        return
    fi
    tar -C "$tree" --exclude=./build --exclude=./cmake/configure/exported-tree.json -cf - . |
        tar -xf - -C "$copy"
    chmod -R u+w "$copy"
    # shellcheck disable=SC2016  # git's placeholder, not the shell's
    printf '%s\n' '$Format:%H %ct$' >"$copy/cmake/configure/exported-commit.txt"
}
