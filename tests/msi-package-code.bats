#!/usr/bin/env bats
# Windows Installer takes two packages of one package code for the same package: the
# installer's package code changes with the release's label, its commit and its time, and
# the same release gives the same code. Each case builds a copy of the project, with a
# history of its own.

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"
# shellcheck source=tests/tracked_files.bash
source "$BATS_TEST_DIRNAME/tracked_files.bash"

setup() {
    require_tool msiinfo && require_tool git
    project=$BATS_TEST_TMPDIR/project
}

commit_all() {
    git -C "$project" -c user.name=packager -c user.email=p@example.org commit -q --allow-empty -a -m "$1"
}

# Makes the copy: the tracked files of the source tree (a source release holds those alone)
# in a repository of one commit.
copy_project() {
    copy_tracked_files "$BANNER_SOURCE_DIR" "$project"
    git -C "$project" init -q -b main
    git -C "$project" add -A
    commit_all "the project"
}

# Configures, builds and packages the copy into a folder of the given name, with the given
# environment assignments, and prints the package code of its installer.
package_code() {
    local build=$BATS_TEST_TMPDIR/$1 msi
    shift
    {
        env "$@" "${CMAKE_COMMAND:-cmake}" -S "$project" --preset "$BANNER_BUILD" -B "$build" &&
            "${CMAKE_COMMAND:-cmake}" --build "$build" &&
            env "$@" "${CPACK_COMMAND:-cpack}" --config "$build/CPackConfig.cmake" -B "$build/out"
    } >"$build.log" 2>&1 || {
        cat "$build.log" >&2
        return 1
    }
    msi=$(find "$build/out" -maxdepth 1 -name '*.msi')
    msiinfo suminfo "$msi" | sed -n 's/^Revision number (UUID): \([^\r]*\)\r\?$/\1/p'
}

@test "the installer's package code is the release's own: another label, commit or time changes it" {
    local clean again modified dated other
    copy_project
    clean=$(package_code clean -u SOURCE_DATE_EPOCH)
    again=$(package_code again -u SOURCE_DATE_EPOCH)
    dated=$(package_code dated SOURCE_DATE_EPOCH=1600000000)
    echo "an edit" >>"$project/LICENSE"
    modified=$(package_code modified -u SOURCE_DATE_EPOCH)
    git -C "$project" checkout -q -- LICENSE
    commit_all "another commit"
    other=$(package_code other -u SOURCE_DATE_EPOCH)
    echo "clean $clean, again $again, dated otherwise $dated, modified $modified, another commit $other"
    [[ $clean =~ ^\{[0-9A-F-]{36}\}$ && $again == "$clean" ]]
    [[ $(printf '%s\n' "$clean" "$dated" "$modified" "$other" | sort -u | wc -l) -eq 4 ]]
}
