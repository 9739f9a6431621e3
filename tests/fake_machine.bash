# shellcheck shell=bash
# A machine of make-believe for the tests of the scripts that install and report: a copy
# of the scripts beside a builds.table of the test's own, and fake apt-get, sudo, dpkg,
# dpkg-query and id first on PATH; apt-get, sudo and dpkg --add-architecture log each call,
# one a line, to $calls (apt-get with the DEBIAN_FRONTEND it was given), and dpkg -i
# installs the package files it is given. A package
# is installed when $installed/<package> exists; installing package P also brings the
# command P-cmd. The user is root when $FAKE_UID is 0 (1000 by default); sudo wants a
# password when $FAKE_SUDO_PASSWORD is set; apt-get installs nothing when
# $FAKE_APT_BROKEN is set.

# shellcheck source=tests/path_helper.bash
source "$BATS_TEST_DIRNAME/path_helper.bash"

# Makes the fake machine, with the given builds.table and the named scripts copied into
# $tree; the test then runs them from there.
# shellcheck disable=SC2016  # the fakes' code, expanded when they run
make_fake_machine() {
    local table=$1 script
    shift
    tree=$BATS_TEST_TMPDIR/tree fake=$BATS_TEST_TMPDIR/fake
    calls=$BATS_TEST_TMPDIR/calls installed=$BATS_TEST_TMPDIR/installed
    mkdir -p "$tree/scripts" "$tree/tests" "$tree/.ci" "$fake" "$installed"
    printf '%s\n' "$table" >"$tree/builds.table"
    for script in "$@"; do
        cp "$BATS_TEST_DIRNAME/../$script" "$tree/$script"
    done
    # Copies of a read-only source tree (a source release, as distcheck has it) are read-only
    # too: the tests change their copies, and a normal user must be able to remove them.
    chmod -R u+w "$tree"
    : >"$calls"
    export calls installed fake FAKE_UID=${FAKE_UID:-1000}
    unset DEBIAN_FRONTEND

    fake_command apt-get '
        echo "apt-get $* (DEBIAN_FRONTEND=${DEBIAN_FRONTEND-})" >>"$calls"
        if [[ $1 == -* && " $* " == *" install "* && -z ${FAKE_APT_BROKEN-} ]]; then
            for word in "$@"; do
                case $word in -* | install) ;; *)
                    touch "$installed/$word"
                    printf "#!/bin/sh\n" >"$fake/$word-cmd" && chmod +x "$fake/$word-cmd" ;;
                esac
            done
        fi'
    fake_command sudo '
        echo "sudo $*" >>"$calls"
        if [[ $1 == --non-interactive && -n ${FAKE_SUDO_PASSWORD-} ]]; then
            echo "sudo: a password is required" >&2
            exit 1
        fi
        [[ $1 != --non-interactive ]] || shift
        FAKE_UID=0 exec "$@"'
    fake_command dpkg '
        case $1 in
        --print-architecture) echo amd64 ;;
        --print-foreign-architectures) cat "$fake/foreign" 2>/dev/null || true ;;
        -i)
            # Installs each package file <package>_<version>_<arch>.deb as package:arch.
            shift
            echo "dpkg -i ${*##*/}" >>"$calls"
            for file in "$@"; do
                name=${file##*/} && name=${name%.deb}
                touch "$installed/${name%%_*}:${name##*_}"
            done ;;
        *) echo "dpkg $*" >>"$calls" ;;
        esac'
    fake_command dpkg-query '[[ -e $installed/${*: -1} ]] && echo installed'
    fake_command id 'echo "$FAKE_UID"'
}

# Writes a fake command that runs the given bash code with its arguments.
fake_command() {
    printf '#!/usr/bin/env bash\n%s\n' "$2" >"$fake/$1"
    chmod +x "$fake/$1"
}

# A PATH with the fake commands first, and without sudo where "no-sudo" is given.
fake_path() {
    local system=$BATS_TEST_TMPDIR/system
    [[ -d $system ]] || commands_except "$system" sudo apt-get dpkg dpkg-query id
    if [[ ${1-} == no-sudo ]]; then
        rm -rf "$fake.no-sudo"
        cp -a "$fake" "$fake.no-sudo"
        rm "$fake.no-sudo/sudo"
        echo "$fake.no-sudo:$system"
    else
        echo "$fake:$system"
    fi
}
