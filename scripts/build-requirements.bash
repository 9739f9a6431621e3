# shellcheck shell=bash
# What each build needs before it can be built and tested, and what the other checks
# need, one row per command (or file, for one that is not a command): the Debian package
# that installs it, and who uses it. "ci" marks a tool no build needs but whose tests
# use it where it is installed, so CI installs it.
# shellcheck disable=SC2034  # read by the scripts that source this file

build_presets=(default static static-arm64 windows)

requirements_table='
cmake                   cmake                   default static static-arm64 windows
bats                    bats                    default static static-arm64 windows
strace                  strace                  default static static-arm64 windows
groff                   groff-base              default static static-arm64
man                     man-db                  default static static-arm64
c++                     g++                     default
musl-gcc                musl-tools              static
aarch64-linux-gnu-g++   g++-aarch64-linux-gnu   static-arm64
aarch64-linux-musl-gcc  musl-dev:arm64          static-arm64
qemu-aarch64            qemu-user               static-arm64
x86_64-w64-mingw32-g++  g++-mingw-w64-x86-64    windows
wine                    wine                    windows
/usr/lib/wine/wine64    wine64                  windows
strip-nondeterminism    strip-nondeterminism    windows
node                    nodejs                  static static-arm64 windows
npm                     npm                     static static-arm64 windows
mandoc                  mandoc                  ci
reprotest               reprotest               check-reproducible
diffoscope              diffoscope-minimal      check-reproducible
disorderfs              disorderfs              check-reproducible
faketime                faketime                check-reproducible
/usr/lib/locale/et_EE   locales-all             check-reproducible
'

# Succeeds when the command, or the file, is on this machine.
tool_present() {
    if [[ $1 == /* ]]; then
        [[ -e $1 ]]
    else
        command -v "$1" >/dev/null
    fi
}

# Prints "tool package" for each tool in the table that the given user needs and this
# machine lacks.
missing_tools() {
    local tool package users
    while read -r tool package users; do
        [[ -n $tool && " $users " == *" $1 "* ]] || continue
        tool_present "$tool" || echo "$tool $package"
    done <<<"$requirements_table"
}

# Succeeds when one of the given packages is an arm64 one, which apt installs only once
# that architecture has been added.
names_arm64_package() {
    [[ " $* " == *:arm64\ * ]]
}

# Succeeds when this machine has every tool the given build or check needs; otherwise
# says which are missing and how to install them, and fails.
tools_installed() {
    local missing packages install
    missing=$(missing_tools "$1")
    [[ -z $missing ]] && return
    packages=$(cut -d' ' -f2 <<<"$missing" | sort -u | xargs)
    install="sudo apt-get install $packages"
    # shellcheck disable=SC2086  # one word a package
    if names_arm64_package $packages; then
        install="sudo dpkg --add-architecture arm64 && sudo apt-get update && $install"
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
