# shellcheck shell=bash
# What each build needs before it can be built and tested, and what the other checks
# need, one row per command (or file, for one that is not a command): the Debian package
# that installs it, and who uses it, a pattern such as static* naming several builds. "ci"
# marks a tool no build needs but whose tests use it where it is installed, so CI installs it.
# shellcheck disable=SC2034  # read by the scripts that source this file

build_presets=(default static static-arm64 static-armel static-i386 static-ppc64el static-s390x windows)

requirements_table='
cmake                       cmake                       default static* windows
bats                        bats                        default static* windows
strace                      strace                      default static* windows
groff                       groff-base                  default static*
man                         man-db                      default static*
c++                         g++                         default
musl-gcc                    musl-tools                  static
aarch64-linux-gnu-g++       g++-aarch64-linux-gnu       static-arm64
aarch64-linux-musl-gcc      musl-dev:arm64              static-arm64
qemu-aarch64                qemu-user                   static-arm64
arm-linux-gnueabi-g++       g++-arm-linux-gnueabi       static-armel
arm-linux-musleabi-gcc      musl-dev:armel              static-armel
qemu-arm                    qemu-user                   static-armel
i686-linux-gnu-g++          g++-i686-linux-gnu          static-i386
i386-linux-musl-gcc         musl-dev:i386               static-i386
qemu-i386                   qemu-user                   static-i386
powerpc64le-linux-gnu-g++   g++-powerpc64le-linux-gnu   static-ppc64el
powerpc64le-linux-musl-gcc  musl-dev:ppc64el            static-ppc64el
qemu-ppc64le                qemu-user                   static-ppc64el
s390x-linux-gnu-g++         g++-s390x-linux-gnu         static-s390x
s390x-linux-musl-gcc        musl-dev:s390x              static-s390x
qemu-s390x                  qemu-user                   static-s390x
x86_64-w64-mingw32-g++      g++-mingw-w64-x86-64        windows
wine                        wine                        windows
/usr/lib/wine/wine64        wine64                      windows
strip-nondeterminism        strip-nondeterminism        windows
mandoc                      mandoc                      ci
reprotest                   reprotest                   check-reproducible
diffoscope                  diffoscope-minimal          check-reproducible
disorderfs                  disorderfs                  check-reproducible
faketime                    faketime                    check-reproducible
/usr/lib/locale/et_EE       locales-all                 check-reproducible
'

# Succeeds when the command, or the file, is on this machine.
tool_present() {
    if [[ $1 == /* ]]; then
        [[ -e $1 ]]
    else
        command -v "$1" >/dev/null
    fi
}

# Prints "tool package" for each tool in the table that the given user needs.
requirements_of() {
    local tool package users user
    while read -r tool package users; do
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

# Prints "tool package" for each tool that the given user needs and this machine lacks.
missing_tools() {
    local tool package
    requirements_of "$1" | while read -r tool package; do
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

# Succeeds when this machine has every tool the given build or check needs; otherwise
# says which are missing and how to install them, and fails.
tools_installed() {
    local missing packages architectures architecture install
    missing=$(missing_tools "$1")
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
