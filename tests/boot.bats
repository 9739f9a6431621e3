#!/usr/bin/env bats
# The executable, as the init of a one-file initramfs, booted by a Debian kernel of its
# machine under qemu's system emulator, on each board of its build's rows of [boots] in
# builds.table: init writes the exact banner to the console, and the kernel, which reports
# how its init ended, saw it exit 0; with no console to write to, it exits 1. The rows'
# boots run side by side.
#
# The build's record gives the executable, the build, whose rows are booted, and its
# packages to test, which hold the emulators, fdtput and fakeroot. CTest gives:
#   BOOT_KERNELS   the folder where the fetch-kernel fixtures linked each kernel, by the
#                  name of its metapackage
#   BOOT_TIMEOUT   the seconds after which a boot that has not ended is stopped (120)

bats_require_minimum_version 1.5.0

# shellcheck source=scripts/build-table.bash
source "$BATS_TEST_DIRNAME/../scripts/build-table.bash"
# shellcheck source=tests/record.bash
source "$BATS_TEST_DIRNAME/record.bash"

setup() {
    : "${BOOT_KERNELS:?BOOT_KERNELS must name the folder of the kernels}"
    # The console is compared byte by byte.
    export LC_ALL=C
    mapfile -t rows < <(table_select boots build kernel emulator machine console options "init console" "device tree" |
        awk -F '|' -v build="$BANNER_BUILD" '$1 == build')
    if ((${#rows[@]} == 0)); then
        echo "builds.table has no [boots] row for $BANNER_BUILD"
        return 1
    fi
    # What a terminal shows: every line feed of the banner follows a carriage return.
    expected=$BATS_TEST_TMPDIR/expected
    sed 's/$/\r/' "$BATS_TEST_DIRNAME/fixtures/banner.txt" >"$expected"
}

# Reads row $1 of the build into kernel, emulator, machine, console, kernel_options,
# init_console and tree; label names the boot in messages.
read_row() {
    IFS='|' read -r _ kernel emulator machine console kernel_options init_console tree <<<"${rows[$1]}"
    label="$kernel on $emulator $machine"
}

require_command() {
    command -v "$1" >/dev/null || {
        echo "$1 not found, which the boot test needs: install it with \`sudo apt-get install $2\`"
        return 1
    }
}

# qemu models no ASB registers of the BCM2835's power management, and the kernel's power
# domain driver stops on reading them: the board's tree keeps only the PM registers of its
# watchdog node, which the driver then reads alone.
mend_device_tree() {
    local node=/soc/watchdog@7e100000 reg
    [[ $(fdtget -t s "$1" "$node" reg-names 2>/dev/null) == "pm asb" ]] || return 0
    read -ra reg <<<"$(fdtget -t u "$1" "$node" reg)" &&
        fdtput -t u "$1" "$node" reg "${reg[@]:0:2}" &&
        fdtput -t s "$1" "$node" reg-names pm
}

# Lays out, in the folder of row $1 and kind $2, what its boot needs: the kernel, its device
# tree, and the initramfs. Kind "banner" has the executable as /init, and, where the row
# gives init a serial port of its own, /dev/console is that port; kind "lost" has
# /dev/console a folder, which the kernel cannot open for init, so that init starts with
# no standard streams.
prepare_boot() {
    local index=$1 kind=$2 folder
    read_row "$index"
    folder=$BATS_TEST_TMPDIR/$index-$kind
    mkdir -p "$folder/root"
    require_command "$emulator" "$BANNER_TO_TEST" && require_command cpio "$(tool_package cpio)" || return
    if [[ ! -f $BOOT_KERNELS/$kernel/kernel ]]; then
        echo "no kernel of $kernel in $BOOT_KERNELS: its fixture, fetch-$kernel, failed or did not run"
        return 1
    fi
    ln -s "$BOOT_KERNELS/$kernel/kernel" "$folder/kernel"
    if [[ -n $tree ]]; then
        require_command fdtput "$BANNER_TO_TEST" || return
        if ! { cp "$BOOT_KERNELS/$kernel/$tree" "$folder/$tree" && mend_device_tree "$folder/$tree"; }; then
            echo "could not mend the device tree $tree of $kernel"
            return 1
        fi
    fi
    install -m 0755 "$BANNER_EXE" "$folder/root/init" || return
    local files=(init)
    if [[ $kind == lost ]]; then
        mkdir -p "$folder/root/dev/console"
        files+=(dev dev/console)
    elif [[ -n $init_console ]]; then
        if [[ $init_console != ttyS[1-9] ]]; then
            echo "$label: no way known to give init the console $init_console"
            return 1
        fi
        require_command fakeroot "$BANNER_TO_TEST" || return
        # The node of the serial port, which only root could make, is made as fakeroot.
        # shellcheck disable=SC2016  # expanded by the inner shell
        (cd "$folder/root" && fakeroot -- sh -c 'mkdir dev && mknod "dev/$1" c 4 "$((64 + ${1#ttyS}))" &&
            ln -s "$1" dev/console && printf "%s\n" init dev "dev/$1" dev/console |
            cpio -o -H newc -R 0:0 --quiet' sh "$init_console") >"$folder/initramfs"
        return
    fi
    (cd "$folder/root" && printf '%s\n' "${files[@]}" | cpio -o -H newc -R 0:0 --quiet) >"$folder/initramfs"
}

# Boots row $1 with the initramfs of kind $2, in its folder: console gets what the kernel's
# console showed, init-console what init's own port showed, qemu.err what qemu said, and
# status the exit status of qemu, or of timeout when it stopped the boot.
boot() {
    local index=$1 kind=$2 options serials=(-serial file:console) port
    read_row "$index"
    cd "$BATS_TEST_TMPDIR/$index-$kind" || return
    read -ra options <<<"$machine"
    [[ -z $tree ]] || options+=(-dtb "$tree")
    # qemu's options split at commas: its files are named within the boot's folder, whatever
    # that folder's path.
    if [[ $kind == banner && -n $init_console ]]; then
        for ((port = 1; port < ${init_console#ttyS}; port++)); do
            serials+=(-serial null)
        done
        serials+=(-serial file:init-console)
    fi
    # A boot that does not end in time, or ends without the kernel's report of how init
    # ended, is tried once more: on a loaded machine an emulated board's timers can leave
    # its kernel stuck or given up before init starts. A program that hangs hangs both
    # times, and one that ends, however, is reported.
    # When init ends the kernel panics, and qemu, told not to reboot, stops: a second's
    # wait first (panic=1) lets the console's driver send what init wrote, which it sends
    # after init's write has returned.
    local status
    for _ in 1 2; do
        status=0
        : >console
        : >init-console
        timeout --kill-after=10 "${BOOT_TIMEOUT:-120}" "$emulator" "${options[@]}" \
            -kernel kernel -initrd initramfs \
            -append "console=$console panic=1 quiet${kernel_options:+ $kernel_options}" \
            -nographic -monitor none "${serials[@]}" -no-reboot \
            </dev/null >qemu.out 2>qemu.err || status=$?
        if ((status != 124 && status != 137)) && grep -a -q 'Attempted to kill init!' console; then
            break
        fi
    done
    echo "$status" >status
}

# Prepares and boots every row with the initramfs of kind $1, side by side, and waits for
# them all.
boot_each() {
    local index pids=() pid
    for index in "${!rows[@]}"; do
        prepare_boot "$index" "$1" || return
    done
    for index in "${!rows[@]}"; do
        boot "$index" "$1" &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do
        wait "$pid" || true
    done
}

# Shows, control characters made visible, the lines of the kernel's console up to its
# report of how init ended, or its last lines where it made none.
console_excerpt() {
    if grep -a -q 'Attempted to kill init!' console; then
        echo "the console up to the kernel's report:"
        grep -a -B 10 -m 1 'Attempted to kill init!' console | cat -v
    elif [[ -s console ]]; then
        echo "the console's last lines:"
        tail -n 15 console | cat -v
    else
        echo "the console shows nothing"
    fi
}

# Checks that the boot of row $1 with kind $2 ended, with the kernel's report of init's exit
# status $3 (a wait status, in hex); says what went wrong otherwise.
check_report() {
    local index=$1 kind=$2 wanted=$3 status report
    read_row "$index"
    cd "$BATS_TEST_TMPDIR/$index-$kind" || return
    if [[ ! -f status ]]; then
        echo "$label: the boot did not run"
        return 1
    fi
    status=$(<status)
    if ((status == 124 || status == 137)); then
        echo "$label: the boot did not end within ${BOOT_TIMEOUT:-120} seconds, twice, and was stopped;"
        console_excerpt
        return 1
    fi
    if ((status != 0)); then
        echo "$label: $emulator failed with status $status:"
        cat qemu.err
        return 1
    fi
    report=$(grep -a -o -m 1 'Attempted to kill init! exitcode=0x[0-9a-f]*' console) || {
        echo "$label: the kernel did not report how init ended;"
        console_excerpt
        return 1
    }
    if [[ $report != *"exitcode=$wanted" ]]; then
        echo "$label: the kernel reported \"$report\", not exitcode=$wanted;"
        console_excerpt
        return 1
    fi
}

# Checks that the boot of row $1 showed the exact banner: all that init's own port showed,
# or, on the kernel's console, among the kernel's messages.
check_banner() {
    local index=$1 shown banner
    read_row "$index"
    cd "$BATS_TEST_TMPDIR/$index-banner" || return
    if [[ -n $init_console ]]; then
        cmp "$expected" init-console >/dev/null 2>&1 && return
        echo "$label: $init_console did not show exactly the banner; expected:"
        od -c "$expected"
        echo "shown:"
        od -c init-console | head -n 20
        return 1
    fi
    # Command substitution drops trailing line feeds, and NUL bytes: a dot and a stand-in
    # keep both.
    shown=$(tr '\0' '\1' <console && echo .)
    banner=$(cat "$expected" && echo .)
    [[ $shown == *"${banner%.}"* ]] && return
    echo "$label: the console did not show the banner's bytes; expected:"
    od -c "$expected"
    console_excerpt
    return 1
}

@test "under each kernel and board, init writes the exact banner to the console and exits 0" {
    boot_each banner
    local index failed=0
    for index in "${!rows[@]}"; do
        { check_report "$index" banner 0x00000000 && check_banner "$index"; } || failed=1
    done
    ((failed == 0))
}

@test "under each kernel and board, init with no console to write to exits 1" {
    boot_each lost
    local index failed=0
    for index in "${!rows[@]}"; do
        check_report "$index" lost 0x00000100 || failed=1
    done
    ((failed == 0))
}
