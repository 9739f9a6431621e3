# shellcheck shell=bash
# What each build needs, and what the other checks need, one row per command (or file, for
# one that is not a command): the Debian package that installs it, whether it is needed to
# build (configure, build and package) or only to test, and who uses it, a pattern such as
# static* naming several builds. "ci" marks a tool no build needs but whose tests use it
# where it is installed, so CI installs it; "lint" one that scripts/lint needs. The builds
# are the workflow presets of CMakePresets.json.
# shellcheck disable=SC2034  # read by the scripts that source this file

requirements_table='
cmake                       cmake                       build  default static* windows
bats                        bats                        test   default static* windows
strace                      strace                      test   default static* windows
groff                       groff-base                  test   default static*
man                         man-db                      test   default static*
c++                         g++                         build  default static
c++                         g++                         test   static-*
musl-gcc                    musl-tools                  build  static
aarch64-linux-gnu-g++       g++-aarch64-linux-gnu       build  static-arm64
aarch64-linux-musl-gcc      musl-dev:arm64              build  static-arm64
qemu-aarch64                qemu-user                   test   static-arm64
arm-linux-gnueabi-g++       g++-arm-linux-gnueabi       build  static-armel
arm-linux-musleabi-gcc      musl-dev:armel              build  static-armel
qemu-arm                    qemu-user                   test   static-armel
i686-linux-gnu-g++          g++-i686-linux-gnu          build  static-i386
i386-linux-musl-gcc         musl-dev:i386               build  static-i386
qemu-i386                   qemu-user                   test   static-i386
powerpc64le-linux-gnu-g++   g++-powerpc64le-linux-gnu   build  static-ppc64el
powerpc64le-linux-musl-gcc  musl-dev:ppc64el            build  static-ppc64el
qemu-ppc64le                qemu-user                   test   static-ppc64el
s390x-linux-gnu-g++         g++-s390x-linux-gnu         build  static-s390x
s390x-linux-musl-gcc        musl-dev:s390x              build  static-s390x
qemu-s390x                  qemu-user                   test   static-s390x
x86_64-w64-mingw32-g++      g++-mingw-w64-x86-64        build  windows
wine                        wine                        test   windows
/usr/lib/wine/wine64        wine64                      test   windows
strip-nondeterminism        strip-nondeterminism        build  windows
node                        nodejs                      test   static* windows
npm                         npm                         test   static* windows
mandoc                      mandoc                      test   ci
shellcheck                  shellcheck                  test   lint
clang-format                clang-format                test   lint
git                         git                         test   lint
reprotest                   reprotest                   test   check-reproducible
diffoscope                  diffoscope-minimal          test   check-reproducible
disorderfs                  disorderfs                  test   check-reproducible
faketime                    faketime                    test   check-reproducible
/usr/lib/locale/et_EE       locales-all                 test   check-reproducible
'

# Succeeds when the command, or the file, is on this machine.
tool_present() {
    if [[ $1 == /* ]]; then
        [[ -e $1 ]]
    else
        command -v "$1" >/dev/null
    fi
}

# Prints "tool package" for each tool in the table that the given user needs, or only
# those needed to build or only to test when the second argument says which.
requirements_of() {
    local tool package needed_to users user
    while read -r tool package needed_to users; do
        [[ -n $tool && ${2:-$needed_to} == "$needed_to" ]] || continue
        read -ra users <<<"$users"
        for user in "${users[@]}"; do
            # shellcheck disable=SC2053  # a user in the table is a pattern
            if [[ $1 == $user ]]; then
                echo "$tool $package"
                break
            fi
        done
    done <<<"$requirements_table"
}

# Prints "tool package" for each tool that the given user needs (to build, to test, or
# both when no second argument is given) and this machine lacks.
missing_tools() {
    local tool package
    requirements_of "$@" | while read -r tool package; do
        tool_present "$tool" || echo "$tool $package"
    done
}

# Succeeds when the given build runs under qemu, so that its times would be the emulator's.
runs_under_qemu() {
    requirements_of "$1" | grep -q ' qemu-user$'
}

# Prints, once each, the architectures that the given packages name as "package:arch",
# which apt installs only once that architecture has been added.
package_architectures() {
    printf '%s\n' "$@" | sed -n 's/^[^:]*:\(.*\)$/\1/p' | sort -u
}

# Succeeds when this machine has every tool the given build or check needs (to build, to
# test, or both when no second argument is given); otherwise says which are missing and
# how to install them, and fails.
tools_installed() {
    local missing packages architectures architecture install
    missing=$(missing_tools "$@")
    [[ -z $missing ]] && return
    packages=$(cut -d' ' -f2 <<<"$missing" | sort -u | xargs)
    install="sudo apt-get install $packages"
    # shellcheck disable=SC2086  # one word a package
    architectures=$(package_architectures $packages)
    if [[ -n $architectures ]]; then
        install="sudo apt-get update && $install"
        for architecture in $architectures; do
            install="sudo dpkg --add-architecture $architecture && $install"
        done
    fi
    echo "Skipping $1: $(cut -d' ' -f1 <<<"$missing" | xargs) not found. Install with: $install"
    return 1
}

# Prints the names of the presets in a listing of cmake's --list-presets, one a line.
preset_names() {
    sed -n 's/^  "\([^"]*\)".*/\1/p'
}

# Reads the builds, the workflow presets of CMakePresets.json, into the array builds;
# fails, saying why, when there are none to read.
read_builds() {
    local listing
    if ! tool_present cmake; then
        echo "cmake not found, which lists the builds. Install with: sudo apt-get install cmake" >&2
        return 1
    fi
    listing=$(cmake --workflow --list-presets) || return
    mapfile -t builds < <(preset_names <<<"$listing")
    if ((${#builds[@]} == 0)); then
        echo "CMakePresets.json has no workflow preset, so there is no build" >&2
        return 1
    fi
    # A configure preset without a workflow would never be built or tested here.
    local configure_presets unbuilt
    configure_presets=$(cmake --list-presets | preset_names) || return
    unbuilt=$(grep -vxF -f <(printf '%s\n' "${builds[@]}") <<<"$configure_presets" || true)
    if [[ -n $unbuilt ]]; then
        echo "CMakePresets.json has configure presets without a workflow preset: $(xargs <<<"$unbuilt")" >&2
        return 1
    fi
}

# Reads the one option of the scripts that go over every build into $require_all.
parse_require_all_option() {
    require_all=false
    case ${1-} in
    --require-all) require_all=true ;;
    "") ;;
    *)
        echo "usage: $0 [--require-all]" >&2
        exit 2
        ;;
    esac
}
