#!/usr/bin/env bats
# scripts/build-from-source builds a thing of builds.table's [from source] once, into a
# cache by what decides its bytes, in an environment of none of the caller's dpkg and
# debhelper settings, and points a link at it; a build that fails, or that does not make
# what the table says, says why and leaves nothing behind. Run with a table of its own
# and fake apt-get and dpkg-buildpackage first on PATH; the rest is this machine's.

bats_require_minimum_version 1.5.0

# shellcheck source=tests/fake_machine.bash
source "$BATS_TEST_DIRNAME/fake_machine.bash"

setup() {
    export LC_ALL=C
    tree=$BATS_TEST_TMPDIR/tree fake=$BATS_TEST_TMPDIR/fake calls=$BATS_TEST_TMPDIR/calls
    mkdir -p "$tree/scripts" "$fake"
    cp "$BATS_TEST_DIRNAME"/../scripts/{build-from-source,build-table.bash,caller-settings.bash,read-table} "$tree/scripts/"
    # The machine's own architecture and compiler, and packages every Debian machine has.
    local arch
    arch=$(dpkg --print-architecture)
    cat >"$tree/builds.table" <<EOF
[from source]
# thing       | arch  | recipe | source | version | needs          | makes         | options
libtoy-dev:$arch | $arch | deb    | toy    | 1.0-1   | dpkg coreutils | libtoy libtoy-dev | notrimdch
needy:$arch   | $arch | deb    | toy    | 1.0-1   | no-such-package-here | libtoy | notrimdch
odd:$arch     | $arch | odd    | toy    | 1.0-1   | dpkg           | libtoy        |
EOF
    : >"$calls"
    export calls FAKE_ARCH=$arch
    # shellcheck disable=SC2016  # the fakes' code, expanded when they run
    fake_command apt-get '
        case $* in
        *indextargets*) echo "http://archive.invalid/debian/ bookworm main" ;;
        *" update") ;;
        *" source toy=1.0-1") mkdir -p toy-1.0 && echo "apt-get source" >>"$calls" ;;
        *) echo "unexpected: apt-get $*" >&2; exit 1 ;;
        esac'
    # Records the settings it was given, and makes the package files of the source. It
    # runs with none of the test's environment: what it reads is written into it, and
    # what it is told, by files beside it.
    # shellcheck disable=SC2016  # as above
    fake_command dpkg-buildpackage "calls=$(printf %q "$calls") fake=$(printf %q "$fake") arch=$arch"'
        echo "dpkg-buildpackage $* in ${PWD##*/}" >>"$calls"
        env | grep -E "^(DEB|DH)_" | LC_ALL=C sort >>"$calls"
        [[ ! -f $fake/slow ]] || sleep 2
        [[ ! -f $fake/fails ]] || { echo "dh_auto_build: error: make returned exit code 2"; exit 2; }
        [[ -f $fake/makes-nothing ]] || touch "../libtoy_1.0-1_$arch.deb" "../libtoy-dev_1.0-1_$arch.deb"'
    export XDG_CACHE_HOME=$BATS_TEST_TMPDIR/cache
}

build() {
    run env PATH="$fake:$PATH" DEB_BUILD_OPTIONS=nocheck DEB_CFLAGS_APPEND=-O0 DH_VERBOSE=1 \
        "$tree/scripts/build-from-source" "$BATS_TEST_TMPDIR/link" "$@"
}

# Succeeds when the cache holds no build, whole or partial, and no link is left.
assert_nothing_left() {
    local left
    # The apt state of the sources, which every build reads, stays.
    left=$(find "$XDG_CACHE_HOME/credit-banner/from-source" -mindepth 2 -maxdepth 2 -type d \
        -not -path '*/from-source/apt/*' 2>/dev/null)
    [[ -z $left && ! -e $BATS_TEST_TMPDIR/link && ! -L $BATS_TEST_TMPDIR/link ]] || {
        echo "left behind: $left $(ls -l "$BATS_TEST_TMPDIR/link" 2>&1)"
        return 1
    }
}

@test "it builds once, with none of the caller's settings but the table's options, then takes it from the cache" {
    build "libtoy-dev:$FAKE_ARCH"
    echo "$output"
    ((status == 0))
    [[ $output == *"built from toy 1.0-1, built, in "* ]]
    [[ -f $BATS_TEST_TMPDIR/link/libtoy_1.0-1_$FAKE_ARCH.deb && -f $BATS_TEST_TMPDIR/link/libtoy-dev_1.0-1_$FAKE_ARCH.deb ]]
    grep -q "built here from Debian's source package toy 1.0-1" "$BATS_TEST_TMPDIR/link/made-from"
    diff <(printf '%s\n' "apt-get source" "dpkg-buildpackage --host-arch $FAKE_ARCH -B --no-sign in toy-1.0" \
        "DEB_BUILD_OPTIONS=notrimdch parallel=$(nproc)") "$calls"
    : >"$calls"
    build "libtoy-dev:$FAKE_ARCH"
    ((status == 0))
    [[ $output == *", from the cache, in "* && ! -s $calls ]]
}

@test "two builds at once build it once" {
    touch "$fake/slow"
    build "libtoy-dev:$FAKE_ARCH" &
    build "libtoy-dev:$FAKE_ARCH"
    wait
    (($(grep -c '^dpkg-buildpackage' "$calls") == 1))
    [[ -f $BATS_TEST_TMPDIR/link/libtoy_1.0-1_$FAKE_ARCH.deb ]]
}

@test "a thing that cannot be had says why and leaves nothing behind" {
    # what is wrong; the fake's file that makes it so; the thing; the status; what it says
    local cases=(
        "the build fails|fails|libtoy-dev:$FAKE_ARCH|1|dpkg-buildpackage of toy 1.0-1 for $FAKE_ARCH failed"
        "the build makes nothing|makes-nothing|libtoy-dev:$FAKE_ARCH|1|dpkg-buildpackage made no libtoy_1.0-1_$FAKE_ARCH.deb"
        "a package it needs is missing||needy:$FAKE_ARCH|1|building it needs no-such-package-here, not installed: install with"
        "the recipe is unknown||odd:$FAKE_ARCH|1|the recipe \"odd\", which is none of deb and kernel"
        "the table has no such thing||toy:$FAKE_ARCH|2|has no toy:$FAKE_ARCH"
    )
    local row what file thing wanted said
    for row in "${cases[@]}"; do
        IFS='|' read -r what file thing wanted said <<<"$row"
        rm -f "$fake/fails" "$fake/makes-nothing"
        [[ -z $file ]] || touch "$fake/$file"
        build "$thing"
        if ((status != wanted)) || [[ $output != *"$said"* ]]; then
            echo "where $what: status $status, not $wanted; it said: $output"
            return 1
        fi
        assert_nothing_left || {
            echo "where $what"
            return 1
        }
    done
}

@test "it builds into a cache given by a relative path with blanks and quotes, as into any" {
    cd "$BATS_TEST_TMPDIR"
    XDG_CACHE_HOME="odd [dir] it's" build "libtoy-dev:$FAKE_ARCH"
    echo "$output"
    ((status == 0))
    [[ -f $BATS_TEST_TMPDIR/link/libtoy-dev_1.0-1_$FAKE_ARCH.deb ]]
    [[ $(readlink "$BATS_TEST_TMPDIR/link") == "$BATS_TEST_TMPDIR/odd [dir] it's/credit-banner/from-source/"* ]]
}
