# shellcheck shell=bash
# What the release scripts (source-release, gather-release, sign-release) run before any of
# their tools, with the top of the source tree as the working folder.

# Fails, saying which tool and why, unless each tool builds.table says the named script
# needs is, as PATH finds it, a file of its Debian package as the package installed it: the
# check the release step makes of its own tools (cmake/common/check-script-tools.cmake).
check_script_tools() {
    local said
    said=$(cmake -D "script=$1" -P cmake/common/check-script-tools.cmake 2>&1) || {
        echo "$said" >&2
        echo "$1: its tools are not those of their Debian packages, as installed" >&2
        return 1
    }
}

# Takes the lock of the folder that holds the given release folder, waiting for it, until
# the script ends: a gather or a sign of a release folder runs only when no other does.
# The lock is that folder's own, taken with flock, so that it leaves no file behind.
lock_release_folder() {
    local parent
    parent=$(dirname -- "$1")
    mkdir -p -- "$parent"
    exec {release_lock}<"$parent"
    flock "$release_lock"
}
