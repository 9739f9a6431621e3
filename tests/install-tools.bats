#!/usr/bin/env bats
# scripts/install-tools installs what the builds and checks of builds.table need and the
# machine lacks, once each, as root or through sudo, asking nothing where there is no
# terminal; where it cannot, it installs nothing and says the one command that would.
# Run on a fake machine (fake_machine.bash) with a table of its own.

bats_require_minimum_version 1.5.0

# shellcheck source=tests/fake_machine.bash
source "$BATS_TEST_DIRNAME/fake_machine.bash"

table='[builds]
# build | kind   | to build             | to test
native  | native | alpha                | beta
cross   | static | musl-dev:arm64 alpha | gamma

[tools]
# command     | package | needed to | users
delta-cmd     | delta   | build     | native static
epsilon-cmd   | epsilon | test      | static
sh            | dash    | build     | native
zeta-cmd      | zeta    | test      | lint
eta-cmd       | eta     | build     | image
theta-cmd     | theta   | test      | check-reproducible
iota-cmd      | iota    | test      | ci

[from source]
# thing | arch | recipe | source | version | needs | makes | options

[boots]
# build | kernel'

everything='alpha beta delta epsilon eta gamma iota musl-dev:arm64 theta zeta'

setup() {
    make_fake_machine "$table" scripts/build-table.bash scripts/caller-settings.bash scripts/read-table scripts/install-tools
    export LC_ALL=C
    # A user whose login shell is none: nothing here may run $SHELL.
    export SHELL=/bin/false
}

# Runs install-tools on the fake machine with the given arguments, standard input not a
# terminal; its output in $output, its status in $status.
install_tools() {
    run env TMPDIR="$BATS_TEST_TMPDIR" PATH="$(fake_path "${no_sudo-}")" "$tree/scripts/install-tools" "$@" </dev/null
}

# Runs it on a terminal of its own instead. script runs the line with $SHELL, which is
# the user's, and may be no shell at all (/bin/false, /usr/sbin/nologin).
install_tools_at_terminal() {
    local line
    line=$(printf '%q ' env PATH="$(fake_path)" "$tree/scripts/install-tools" "$@")
    SHELL=$BASH run script --quiet --return --command "$line" /dev/null </dev/null
}

assert_calls() {
    diff <(if (($# > 0)); then printf '%s\n' "$@"; fi) "$calls" || {
        echo "the calls (>) were not the expected ones (<)"
        return 1
    }
}

@test "as root with no terminal, it adds the architecture, then installs each missing package once, asking nothing" {
    FAKE_UID=0 install_tools
    echo "$output"
    ((status == 0))
    assert_calls "dpkg --add-architecture arm64" \
        "apt-get -q --yes update (DEBIAN_FRONTEND=noninteractive)" \
        "apt-get -q --yes install --no-install-recommends $everything (DEBIAN_FRONTEND=noninteractive)"
    [[ $output == *"Installing what every build and check needs: $everything,"* ]]
}

@test "an architecture dpkg knows already is not added again" {
    echo arm64 >"$fake/foreign"
    FAKE_UID=0 install_tools --to-build cross
    ((status == 0))
    assert_calls "apt-get -q --yes update (DEBIAN_FRONTEND=noninteractive)" \
        "apt-get -q --yes install --no-install-recommends alpha delta musl-dev:arm64 (DEBIAN_FRONTEND=noninteractive)"
}

@test "a user with sudo and no terminal runs each step through sudo, which must not ask" {
    install_tools --to-build native
    echo "$output"
    ((status == 0))
    # The package files are named by their folder alone.
    sed -i 's| dpkg -i .*/| dpkg -i |' "$calls"
    assert_calls "sudo --non-interactive true" \
        "sudo --non-interactive env DEBIAN_FRONTEND=noninteractive apt-get -q --yes update" \
        "apt-get -q --yes update (DEBIAN_FRONTEND=noninteractive)" \
        "sudo --non-interactive env DEBIAN_FRONTEND=noninteractive apt-get -q --yes install --no-install-recommends alpha delta" \
        "apt-get -q --yes install --no-install-recommends alpha delta (DEBIAN_FRONTEND=noninteractive)"
}

@test "at a terminal, sudo and apt-get may ask: apt shows what it installs, and how much, before it does" {
    install_tools_at_terminal --to-build native
    echo "$output"
    ((status == 0))
    assert_calls "sudo apt-get -q update" "apt-get -q update (DEBIAN_FRONTEND=)" \
        "sudo apt-get -q install --no-install-recommends alpha delta" \
        "apt-get -q install --no-install-recommends alpha delta (DEBIAN_FRONTEND=)"
}

@test "once everything is installed, it installs nothing and says nothing" {
    FAKE_UID=0 install_tools
    ((status == 0))
    : >"$calls"
    install_tools
    [[ $status -eq 0 && -z $output ]] || {
        echo "status $status: $output"
        return 1
    }
    assert_calls
}

@test "where it cannot install, it installs nothing, exits 3 and says the one command that would" {
    # no sudo, or one that wants a password; what it says; the command; what it tried
    local cases=(
        "no-sudo|there is no sudo|su root -c 'dpkg --add-architecture arm64 && apt-get update && apt-get install --no-install-recommends $everything'|"
        "|no terminal|sudo dpkg --add-architecture arm64 && sudo apt-get update && sudo apt-get install --no-install-recommends $everything|sudo --non-interactive true"
    )
    local row case said command tried
    for row in "${cases[@]}"; do
        IFS='|' read -r case said command tried <<<"$row"
        : >"$calls"
        no_sudo=$case FAKE_SUDO_PASSWORD=yes install_tools
        echo "$output"
        ((status == 3))
        [[ $output == *"$said"*"Install it with: $command" ]]
        [[ $(<"$calls") == "$tried" ]]
    done
}

@test "--print prints the one command, for root without sudo, and installs nothing" {
    FAKE_UID=0 install_tools --print --to-build native
    ((status == 0))
    [[ $output == "apt-get update && apt-get install --no-install-recommends alpha delta" ]] || {
        echo "$output"
        return 1
    }
    assert_calls
}

@test "it fails, naming them, when apt-get leaves packages missing" {
    FAKE_UID=0 FAKE_APT_BROKEN=yes install_tools --to-build native
    echo "$output"
    ((status == 1))
    [[ $output == *"still missing: alpha delta" ]]
}

@test "it refuses a name that is no build or check of the table" {
    FAKE_UID=0 install_tools nativ
    ((status == 2))
    [[ $output == *"names no build or check nativ" ]]
    assert_calls
}

# A table whose riscv64 build needs a package and boots a kernel that are built from
# source, and a fake scripts/build-from-source, which logs who ran it and makes the
# thing's package file, or fails where $FAKE_SOURCE_BROKEN is set.
source_table='[builds]
# build | kind   | to build               | to test
rv      | static | musl-dev:riscv64 alpha | beta

[from source]
# thing          | arch    | recipe | source           | version | needs        | makes         | options
musl-dev:riscv64 | riscv64 | deb    | musl             | 1.2.3-1 | kappa lambda | musl musl-dev | notrimdch
kernel-rv        | riscv64 | kernel | linux-source-6.1 |         | mu           | riscv Image   | 64BIT

[boots]
# build | kernel
rv      | kernel-rv

[tools]
# command | package | needed to | users'

make_source_machine() {
    make_fake_machine "$source_table" scripts/build-table.bash scripts/caller-settings.bash scripts/read-table scripts/install-tools
    # shellcheck disable=SC2016  # the fake's code, expanded when it runs
    printf '%s\n' '#!/usr/bin/env bash' \
        'echo "build-from-source $2 (uid $(id -u))" >>"$calls"' \
        '[[ -z ${FAKE_SOURCE_BROKEN-} ]] || { echo "build-from-source: $2 cannot be had: the archive is unreachable" >&2; exit 1; }' \
        'mkdir -p "$1" && touch "$1/${2%%:*}_1_${2##*:}.deb"' >"$tree/scripts/build-from-source"
    chmod +x "$tree/scripts/build-from-source"
}

@test "a package built from source is built as the user and installed through sudo, after what building it and the kernel need" {
    make_source_machine
    install_tools
    echo "$output"
    ((status == 0))
    # The package files are named by their folder alone.
    sed -i 's| dpkg -i .*/| dpkg -i |' "$calls"
    assert_calls "sudo --non-interactive true" \
        "sudo --non-interactive env DEBIAN_FRONTEND=noninteractive apt-get -q --yes update" \
        "apt-get -q --yes update (DEBIAN_FRONTEND=noninteractive)" \
        "sudo --non-interactive env DEBIAN_FRONTEND=noninteractive apt-get -q --yes install --no-install-recommends alpha beta kappa lambda mu" \
        "apt-get -q --yes install --no-install-recommends alpha beta kappa lambda mu (DEBIAN_FRONTEND=noninteractive)" \
        "build-from-source musl-dev:riscv64 (uid 1000)" \
        "sudo --non-interactive env DEBIAN_FRONTEND=noninteractive dpkg --add-architecture riscv64" \
        "dpkg --add-architecture riscv64" \
        "sudo --non-interactive env DEBIAN_FRONTEND=noninteractive dpkg -i musl-dev_1_riscv64.deb" \
        "dpkg -i musl-dev_1_riscv64.deb"
    : >"$calls"
    install_tools
    [[ $status -eq 0 && -z $output ]] || {
        echo "run again, status $status: $output"
        return 1
    }
    assert_calls
}

@test "a package that cannot be built from source is said, the rest installed, and it exits 4" {
    make_source_machine
    FAKE_UID=0 FAKE_SOURCE_BROKEN=yes install_tools
    echo "$output"
    ((status == 4))
    [[ $output == *"musl-dev:riscv64 cannot be had: the archive is unreachable"* ]]
    [[ $output == *"install-tools: musl-dev:riscv64 could not be had, as said above"* ]]
    [[ -e $installed/alpha && -e $installed/kappa ]]
    if grep 'dpkg -i' "$calls"; then
        echo "it installed a package file of what it could not build"
        return 1
    fi
}

@test "--print gives the archive's command, then install-tools, which builds the rest; --to-build leaves the kernel's needs out" {
    make_source_machine
    local row options expected
    local cases=(
        "|apt-get update && apt-get install --no-install-recommends alpha beta kappa lambda mu && scripts/install-tools"
        "--to-build rv|apt-get update && apt-get install --no-install-recommends alpha kappa lambda && scripts/install-tools --to-build rv"
    )
    for row in "${cases[@]}"; do
        IFS='|' read -r options expected <<<"$row"
        # shellcheck disable=SC2086  # the options, one word each
        FAKE_UID=0 install_tools --print $options
        [[ $status -eq 0 && $output == "$expected" ]] || {
            echo "with $options: status $status, printed: $output"
            echo "expected: $expected"
            return 1
        }
    done
    assert_calls
}

@test "what the scripts say to install with names install-tools for a package built from source, and apt-get for the archive's" {
    make_source_machine
    local row name phase have expected
    # The build and phase asked about | the packages installed | what it says.
    local cases=(
        "rv||alpha beta|Skipping rv: musl-dev:riscv64 not found (musl-dev:riscv64: not in Debian's archive, built here from its source package). Install with: scripts/install-tools rv"
        "rv|build||Skipping rv: musl-dev:riscv64 alpha not found (musl-dev:riscv64: not in Debian's archive, built here from its source package). Install with: scripts/install-tools --to-build rv"
        "rv||musl-dev:riscv64|Skipping rv: alpha beta not found. Install with: sudo apt-get update && sudo apt-get install --no-install-recommends alpha beta"
    )
    for row in "${cases[@]}"; do
        IFS='|' read -r name phase have expected <<<"$row"
        rm -f "$installed"/*
        for package in $have; do touch "$installed/$package"; done
        # shellcheck disable=SC2016  # the script's code, given its arguments
        run env PATH="$(fake_path)" bash -c 'source "$1/scripts/build-table.bash" && tools_installed "$2" ${3:+"$3"}' _ "$tree" "$name" "$phase"
        [[ $status -eq 1 && $output == "$expected" ]] || {
            echo "$name, $phase, with $have installed: status $status, said: $output"
            echo "expected: $expected"
            return 1
        }
    done
}

@test "where python3, which reads the table, is missing, it installs python3 first, then what the table names" {
    commands_except "$BATS_TEST_TMPDIR/system" sudo apt-get dpkg dpkg-query id python3
    # Installing python3 puts the machine's own on PATH.
    # shellcheck disable=SC2016  # the fake's code, expanded when it runs
    fake_command apt-get '
        echo "apt-get $* (DEBIAN_FRONTEND=${DEBIAN_FRONTEND-})" >>"$calls"
        for word in "$@"; do
            case $word in
            -* | install | update) ;;
            python3) ln -sf /usr/bin/python3 "$fake/python3" ;;
            *)
                touch "$installed/$word"
                printf "#!/bin/sh\n" >"$fake/$word-cmd" && chmod +x "$fake/$word-cmd"
                ;;
            esac
        done'
    FAKE_UID=0 install_tools --print --to-build native
    [[ $status -eq 1 && $output == *"python3 is not installed"*"apt-get install --no-install-recommends python3" ]] || {
        echo "--print without python3: status $status: $output"
        return 1
    }
    assert_calls
    FAKE_UID=0 install_tools --to-build native
    echo "$output"
    ((status == 0))
    assert_calls "apt-get -q --yes update (DEBIAN_FRONTEND=noninteractive)" \
        "apt-get -q --yes install --no-install-recommends python3 (DEBIAN_FRONTEND=noninteractive)" \
        "apt-get -q --yes update (DEBIAN_FRONTEND=noninteractive)" \
        "apt-get -q --yes install --no-install-recommends alpha delta (DEBIAN_FRONTEND=noninteractive)"
}

@test "the package it installs python3 from is the one builds.table names" {
    # shellcheck source=scripts/build-table.bash
    source "$BATS_TEST_DIRNAME/../scripts/build-table.bash"
    [[ -n $table_reader_package && $(tool_package /usr/bin/python3) == "$table_reader_package" ]]
}
