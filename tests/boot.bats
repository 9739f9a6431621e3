#!/usr/bin/env bats
# The executable, as the init of a one-file initramfs, booted by a Debian kernel of its
# machine under qemu's system emulator, on each board of its build's rows of [boots] in
# builds.table: init writes the exact banner, and the kernel, which reports how its init
# ended, saw it exit 0; with no console to write to, it exits 1; and each stand-in of the
# hostile table below, which writes or ends otherwise, is told apart from it on every board.
# The judge of a boot is also given, without booting, consoles that no boot of a stand-in
# can show, as an LF that the terminal did not precede with its CR.
#
# Init writes to a console of its own, a port that qemu writes to a file of its own, and
# the kernel's console is another port and another file, which init's output never
# reaches: what init wrote is all its file holds (on s390x, all that comes before the
# kernel's report, which the kernel writes there too), and the exit status is the one
# report of the kernel's own file. No boot waits for output by time: each driver of init's
# console has sent what init wrote when init's write returns (see builds.table), the
# kernel's console is written synchronously as the kernel panics at init's end, and
# qemu, told not to reboot, then ends, and the files are read once it has.
#
# Init's console is a terminal, which sends a carriage return before each line feed init
# writes (ONLCR, the terminal's default) and passes every other byte as it is, a carriage
# return or a NUL of init's own too. So what the terminal sent is compared with the banner
# so translated, 66 bytes: they are alike exactly when init wrote the banner's 62 bytes
# and nothing else, since two writings that differ are sent differently.
#
# The build's record gives the executable, the build, whose rows are booted and whose
# compiler builds the stand-ins, and its packages to test, which hold the emulators, fdtput
# and fakeroot. CTest gives:
#   BOOT_KERNELS   the folder where the fetch-kernel fixtures linked each kernel, by the
#                  name of its metapackage
# and, where they are set:
#   BOOT_TIMEOUT   the seconds after which a boot that has not ended is stopped (120)
#   BOOT_JOBS      how many boots run at once on this machine, whichever build's test
#                  starts them (half the processors this test may use, rounded up)

bats_require_minimum_version 1.5.0

# shellcheck source=scripts/build-table.bash
source "$BATS_TEST_DIRNAME/../scripts/build-table.bash"
# shellcheck source=tests/record.bash
source "$BATS_TEST_DIRNAME/record.bash"

# shellcheck source=tests/stand_ins.bash
source "$BATS_TEST_DIRNAME/stand_ins.bash"

setup() {
    : "${BOOT_KERNELS:?BOOT_KERNELS must name the folder of the kernels}"
    # The files are compared byte by byte.
    export LC_ALL=C
    mapfile -t rows < <(table_select boots build kernel emulator machine console "init console" ports options echo "device tree" |
        awk -F '|' -v build="$BANNER_BUILD" '$1 == build')
    if ((${#rows[@]} == 0)); then
        echo "builds.table has no [boots] row for $BANNER_BUILD"
        return 1
    fi
    # What init's terminal shows of the banner: every line feed follows a carriage return.
    expected=$BATS_TEST_TMPDIR/expected
    sed 's/$/\r/' "$BATS_TEST_DIRNAME/fixtures/banner.txt" >"$expected"
    jobs=${BOOT_JOBS:-$((($(nproc) + 1) / 2))}
}

# Reads row $1 of the build into kernel, emulator, machine, console, init_console (the
# device's name), init_node (its major:minor), ports, kernel_options, kernel_echo and
# tree; label
# names the boot in messages.
read_row() {
    IFS='|' read -r _ kernel emulator machine console init_console ports kernel_options kernel_echo tree <<<"${rows[$1]}"
    read -r init_console init_node <<<"$init_console"
    label="$kernel on $emulator $machine"
}

require_command() {
    command -v "$1" >/dev/null || {
        echo "$1 not found, which the boot test needs: install it with \`sudo apt-get install $2\`"
        return 1
    }
}

# Mends the board's device tree $1 for qemu and for the test's ports.
# qemu models no ASB registers of the BCM2835's power management, and the kernel's power
# domain driver stops on reading them: the board's tree keeps only the PM registers of its
# watchdog node, which the driver then reads alone.
# A serial port that the kernel's console or init's names, by the alias of its number, is
# enabled: the Raspberry Pi's mini UART, the kernel's console there, is disabled.
mend_device_tree() {
    local node=/soc/watchdog@7e100000 reg name port
    if [[ $(fdtget -t s "$1" "$node" reg-names 2>/dev/null) == "pm asb" ]]; then
        read -ra reg <<<"$(fdtget -t u "$1" "$node" reg)" &&
            fdtput -t u "$1" "$node" reg "${reg[@]:0:2}" &&
            fdtput -t s "$1" "$node" reg-names pm || return
    fi
    for name in "$console" "$init_console"; do
        [[ $name =~ ^tty(S|AMA)([0-9]+)$ ]] || continue
        port=$(fdtget -t s "$1" /aliases "serial${BASH_REMATCH[2]}" 2>/dev/null) || continue
        fdtput -t s "$1" "$port" status okay || return
    done
}

# Lays out, once for each row, what its boots share: the kernel and its device tree, in
# the row's folder.
prepare_rows() {
    local index folder
    for index in "${!rows[@]}"; do
        read_row "$index"
        folder=$BATS_TEST_TMPDIR/row-$index
        mkdir -p "$folder"
        require_command "$emulator" "$BANNER_TO_TEST" && require_command cpio "$(tool_package cpio)" &&
            require_command fakeroot "$BANNER_TO_TEST" || return
        if [[ ! -f $BOOT_KERNELS/$kernel/kernel ]]; then
            echo "no kernel of $kernel in $BOOT_KERNELS: its fixture, fetch-$kernel, failed or did not run"
            return 1
        fi
        ln -sfn "$BOOT_KERNELS/$kernel/kernel" "$folder/kernel"
        if [[ -n $tree ]]; then
            require_command fdtput "$BANNER_TO_TEST" || return
            if ! { cp "$BOOT_KERNELS/$kernel/$tree" "$folder/$tree" && chmod u+w "$folder/$tree" &&
                mend_device_tree "$folder/$tree"; }; then
                echo "could not mend the device tree $tree of $kernel"
                return 1
            fi
        fi
    done
}

# Lays out the boot of row $1 with the program $2 as init, in the folder $3: the row's
# kernel and tree, and the initramfs. Kind "lost" has /dev/console a folder, which the
# kernel cannot open for init, so that init starts with no standard streams; any other
# has /dev/console init's console, a node of the row's device.
prepare_boot() {
    local index=$1 program=$2 folder=$3 kind=${4-} row major minor
    read_row "$index"
    row=$BATS_TEST_TMPDIR/row-$index
    mkdir -p "$folder/root"
    ln -sfn "$row/kernel" "$folder/kernel"
    [[ -z $tree ]] || ln -sfn "$row/$tree" "$folder/$tree"
    echo "$index" >"$folder/row"
    install -m 0755 "$program" "$folder/root/init" || return
    if [[ $kind == lost ]]; then
        mkdir -p "$folder/root/dev/console"
        (cd "$folder/root" && printf '%s\n' init dev dev/console | cpio -o -H newc -R 0:0 --quiet) >"$folder/initramfs"
        return
    fi
    if [[ ! $init_node =~ ^([0-9]+):([0-9]+)$ ]]; then
        echo "$label: builds.table gives init's console \"$init_console $init_node\", not a device and its major:minor"
        return 1
    fi
    major=${BASH_REMATCH[1]} minor=${BASH_REMATCH[2]}
    # The device's node, which only root could make, is made as fakeroot.
    # shellcheck disable=SC2016  # expanded by the inner shell
    (cd "$folder/root" && fakeroot -- sh -c 'mkdir dev && mknod "dev/$1" c "$2" "$3" &&
        ln -s "$1" dev/console && printf "%s\n" init dev "dev/$1" dev/console |
        cpio -o -H newc -R 0:0 --quiet' sh "$init_console" "$major" "$minor") >"$folder/initramfs"
}

# The kernel's report of how init ended, alone on its line of the kernel's console.
report_pattern='Kernel panic - not syncing: Attempted to kill init! exitcode=0x[0-9a-f]{8}'

# Waits for one of the $jobs places of boots on this machine, which the boot tests of all
# builds share, and holds it on file descriptor 9 until the caller ends: the boots of
# builds tested at once then leave the other half of the processors to the other tests,
# and each boot, however many wait, runs on a processor of its own and ends in its time.
take_place() {
    local places=${XDG_CACHE_HOME:-${HOME:?neither XDG_CACHE_HOME nor HOME is set}/.cache}/credit-banner/boot-places place
    mkdir -p "$places" || return
    for ((place = 0; place < jobs; place++)); do
        exec 9>"$places/$place" && flock -n 9 && return
    done
    # All are taken: wait for one, each boot for another.
    exec 9>"$places/$((RANDOM % jobs))" && flock 9
}

# Boots the folder $1, laid out by prepare_boot, once it holds a place: console gets what
# the kernel's console showed, init-console what init's showed, qemu.err what qemu said,
# and status the exit status of qemu, or of timeout when it stopped the boot.
boot() {
    local folder=$1 options status
    read_row "$(<"$folder/row")"
    cd "$folder" || return
    take_place || return
    read -ra options <<<"$machine $ports"
    [[ -z $tree ]] || options+=(-dtb "$tree")
    # A boot that does not end in time, or ends without the kernel's report of how init
    # ended, is tried once more: on a loaded machine an emulated board's timers can leave
    # its kernel stuck or given up before init starts. A program that hangs hangs both
    # times, and one that ends, however, is reported.
    # When init ends the kernel panics, and, told to reboot at once (panic=-1), stops
    # qemu, told not to reboot; qemu's files are named within the boot's folder, since its
    # options split at commas, whatever that folder's path.
    local attempt started
    for attempt in 1 2; do
        status=0 started=$SECONDS
        rm -f console init-console
        timeout --kill-after=10 "${BOOT_TIMEOUT:-120}" "$emulator" "${options[@]}" \
            -kernel kernel -initrd initramfs \
            -append "console=$console panic=-1 quiet${kernel_options:+ $kernel_options}" \
            -chardev file,id=kernel,path=console -chardev file,id=init,path=init-console \
            -nodefaults -display none -monitor none -no-reboot \
            </dev/null >qemu.out 2>qemu.err || status=$?
        echo "attempt $attempt: status $status after $((SECONDS - started)) s" >>attempts
        if ((status != 124 && status != 137)) && grep -a -q -E "$report_pattern" console; then
            break
        fi
    done
    echo "$status" >status
}

# Boots each folder given, at most $jobs at once, and waits for them all.
boot_all() {
    local folder running=0
    for folder in "$@"; do
        if ((running >= jobs)); then
            wait -n || true
            running=$((running - 1))
        fi
        boot "$folder" &
        running=$((running + 1))
    done
    wait || true
}

# Shows a file's bytes, control characters made visible, or says it is empty.
show_bytes() {
    if [[ -s $1 ]]; then
        od -A d -c "$1" | head -n "${2:-20}"
    else
        echo "(nothing)"
    fi
}

# Shows the last lines of the kernel's console, control characters made visible.
console_excerpt() {
    if [[ -s console ]]; then
        echo "the kernel's console, its last lines:"
        tail -n 15 console | cat -v
    else
        echo "the kernel's console shows nothing"
    fi
}

# Judges the boot of the folder $1: that init exited with the wait status $2 (in hex), as
# the kernel's console reports once and alone, and wrote what the file $3 holds (nothing
# where $3 is empty). Succeeds when it did; otherwise says what went wrong, and fails with
# status 1 when the boot ran and the kernel reported how init ended, and 2 when it did not.
judge() {
    local folder=$1 wanted=$2 wanted_output=${3-} status reports report line offset
    read_row "$(<"$folder/row")"
    cd "$folder" || return 2
    if [[ ! -f status ]]; then
        echo "$label: the boot did not run"
        return 2
    fi
    status=$(<status)
    if ((status == 124 || status == 137)); then
        echo "$label: the boot did not end within ${BOOT_TIMEOUT:-120} seconds, twice, and was stopped;"
        console_excerpt
        return 2
    fi
    if ((status != 0)); then
        echo "$label: $emulator failed with status $status:"
        cat qemu.err
        return 2
    fi
    mapfile -t reports < <(grep -a -o -E "$report_pattern"$'\r?$' console | tr -d '\r')
    if ((${#reports[@]} == 0)); then
        echo "$label: the kernel did not report how init ended, in $(wc -l <attempts) boots;"
        console_excerpt
        return 2
    fi
    if ((${#reports[@]} > 1)); then
        echo "$label: the kernel's console shows ${#reports[@]} reports of how init ended, not one:"
        printf '  %s\n' "${reports[@]}"
        return 1
    fi
    report=${reports[0]}
    # What init wrote: all of its console, or, where the kernel writes its panic there too,
    # all before the last copy of the kernel's report line, timestamp and all.
    if [[ $kernel_echo == panic ]]; then
        line=$(grep -a -o -E "\[ *[0-9]+\.[0-9]+\] $report_pattern" console | tail -n 1)
        offset=$(grep -a -b -o -F -e "$line" init-console | tail -n 1 | cut -d: -f1)
        if [[ -z $line || -z $offset ]]; then
            echo "$label: the kernel's report \"$report\" is not on init's console, where the kernel writes its panic too;"
            show_bytes init-console
            return 2
        fi
        head -c "$offset" init-console >init-output
    else
        cp init-console init-output
    fi
    local failed=0
    if [[ $report != *"exitcode=$wanted" ]]; then
        echo "$label: the kernel reported \"$report\", not exitcode=$wanted"
        failed=1
    fi
    if [[ -n $wanted_output ]] && ! cmp -s "$wanted_output" init-output; then
        echo "$label: init's console did not show exactly the banner; expected:"
        show_bytes "$wanted_output"
        echo "shown:"
        show_bytes init-output
        failed=1
    elif [[ -z $wanted_output && -s init-output ]]; then
        echo "$label: init's console showed what init could not have written:"
        show_bytes init-output
        failed=1
    fi
    return "$failed"
}

@test "under each kernel and board, init writes the exact banner to a console of its own and exits 0" {
    prepare_rows
    local index folders=() failed=0
    for index in "${!rows[@]}"; do
        prepare_boot "$index" "$BANNER_EXE" "$BATS_TEST_TMPDIR/$index-banner"
        folders+=("$BATS_TEST_TMPDIR/$index-banner")
    done
    boot_all "${folders[@]}"
    for index in "${!rows[@]}"; do
        judge "$BATS_TEST_TMPDIR/$index-banner" 0x00000000 "$expected" || failed=1
    done
    ((failed == 0))
}

@test "under each kernel and board, init with no console to write to exits 1" {
    prepare_rows
    local index folders=() failed=0
    for index in "${!rows[@]}"; do
        prepare_boot "$index" "$BANNER_EXE" "$BATS_TEST_TMPDIR/$index-lost" lost
        folders+=("$BATS_TEST_TMPDIR/$index-lost")
    done
    boot_all "${folders[@]}"
    for index in "${!rows[@]}"; do
        judge "$BATS_TEST_TMPDIR/$index-lost" 0x00000100 || failed=1
    done
    ((failed == 0))
}

# Builds, with the build's own compiler, the stand-in that exits with status $2 having
# written what the shell command $3 writes, as the static executable $1.
make_stand_in() {
    local executable=$1 exit_status=$2 command=$3 compiler bytes
    compiler=$(build_cell "$BANNER_BUILD" compiler)
    require_command "$compiler" "$(build_cell "$BANNER_BUILD" "to build")" || return
    bytes=$(banner=$BATS_TEST_DIRNAME/fixtures/banner.txt bash -c "$command" | od -A n -v -t x1 |
        sed 's/ *\([0-9a-f][0-9a-f]\)/0x\1, /g') || return
    cat >"$executable.c" <<EOF
#include <unistd.h>

static const unsigned char output[] = {$bytes 0};

int main(void)
{
    size_t written = 0;
    while (written < sizeof output - 1) {
        ssize_t n = write(1, output + written, sizeof output - 1 - written);
        if (n <= 0)
            return 2;
        written += (size_t)n;
    }
    return $exit_status;
}
EOF
    "$compiler" -static -O2 -o "$executable" "$executable.c" || {
        echo "$compiler could not build the stand-in $executable.c"
        return 1
    }
}

@test "under each kernel and board, every stand-in of the hostile table fails, and a control that writes the banner passes" {
    prepare_rows
    # The hostile table: stand-ins for init, which must fail the checks of the real one on
    # every board.
    read_stand_ins boot || return
    local case index what exit_status command folders=() failed=0 verdict
    # The control, built as each stand-in is, writes the banner and exits 0.
    # shellcheck disable=SC2016  # as the table's
    local cases=('writes the banner and exits 0 (the control) | 0 | cat "$banner"' "${stand_ins[@]}")
    for case in "${!cases[@]}"; do
        IFS='|' read -r what exit_status command <<<"${cases[case]}"
        make_stand_in "$BATS_TEST_TMPDIR/stand-in-$case" "${exit_status// /}" "$command" || return
        for index in "${!rows[@]}"; do
            prepare_boot "$index" "$BATS_TEST_TMPDIR/stand-in-$case" "$BATS_TEST_TMPDIR/$index-stand-in-$case"
            folders+=("$BATS_TEST_TMPDIR/$index-stand-in-$case")
        done
    done
    boot_all "${folders[@]}"
    for case in "${!cases[@]}"; do
        IFS='|' read -r what _ <<<"${cases[case]}"
        what=${what%"${what##*[! ]}"}
        for index in "${!rows[@]}"; do
            verdict=0
            judge "$BATS_TEST_TMPDIR/$index-stand-in-$case" 0x00000000 "$expected" >"$BATS_TEST_TMPDIR/verdict" || verdict=$?
            read_row "$index"
            if ((case == 0 && verdict != 0)); then
                echo "$label: the control, which $what, did not pass:"
                cat "$BATS_TEST_TMPDIR/verdict"
                failed=1
            elif ((case > 0 && verdict == 0)); then
                echo "$label: a stand-in that $what passed as the banner"
                failed=1
            elif ((case > 0 && verdict == 2)); then
                echo "$label: the boot of a stand-in that $what went wrong, so it was not judged:"
                cat "$BATS_TEST_TMPDIR/verdict"
                failed=1
            fi
        done
    done
    ((failed == 0))
}

# Lays out in the folder $1 a boot of row $2 that has run: init's console showed what the
# file $3 holds, and the kernel reported the exit status $4 (in hex), as many times as $5
# says (once by default).
fake_boot() {
    local folder=$1 index=$2 shown=$3 wanted=$4 times=${5:-1} report i
    read_row "$index"
    mkdir -p "$folder"
    echo "$index" >"$folder/row"
    echo 0 >"$folder/status"
    echo "attempt 1: status 0 after 1 s" >"$folder/attempts"
    report="[    2.000000] Kernel panic - not syncing: Attempted to kill init! exitcode=$wanted"
    cp "$shown" "$folder/init-console"
    : >"$folder/console"
    for ((i = 0; i < times; i++)); do
        printf '%s\r\n' "$report" >>"$folder/console"
        # Where the kernel writes its panic to init's console too, it follows init's output.
        [[ $kernel_echo != panic ]] || printf '%s\r\n' "$report" >>"$folder/init-console"
    done
}

@test "on each board's layout, the judge rejects what init's console shows otherwise than the banner, and passes the banner, without booting" {
    # Each row: what init's console showed, the exit status the kernel reported and how
    # many times, the verdict the judge must give (0 passes, 1 fails), and a shell command
    # whose standard output is what the console showed, with $banner the banner's file.
    # shellcheck disable=SC2016  # the commands expand $banner when they run
    local cases=(
        'the banner, as the terminal sends it (the control) | 0x00000000 | 1 | 0 | sed "s/\$/\r/" "$banner"'
        'the banner with LF where the terminal sends CR LF   | 0x00000000 | 1 | 1 | cat "$banner"'
        'the banner twice                                    | 0x00000000 | 1 | 1 | sed "s/\$/\r/" "$banner" "$banner"'
        'the banner and a NUL byte                           | 0x00000000 | 1 | 1 | sed "s/\$/\r/" "$banner"; printf "\0"'
        'the banner less its last line end                   | 0x00000000 | 1 | 1 | sed "s/\$/\r/" "$banner" | head -c -2'
        'the banner with CR CR LF line ends                  | 0x00000000 | 1 | 1 | sed "s/\$/\r\r/" "$banner"'
        'nothing                                             | 0x00000000 | 1 | 1 | :'
        'the banner, and init exited 1                       | 0x00000100 | 1 | 1 | sed "s/\$/\r/" "$banner"'
        'the banner, and two reports of how init ended       | 0x00000000 | 2 | 1 | sed "s/\$/\r/" "$banner"'
    )
    local index case what wanted times verdict command shown folder got failed=0
    for index in "${!rows[@]}"; do
        for case in "${!cases[@]}"; do
            IFS='|' read -r what wanted times verdict command <<<"${cases[case]}"
            what=${what%"${what##*[! ]}"}
            shown=$BATS_TEST_TMPDIR/shown-$case folder=$BATS_TEST_TMPDIR/$index-fake-$case
            banner=$BATS_TEST_DIRNAME/fixtures/banner.txt bash -c "$command" >"$shown"
            fake_boot "$folder" "$index" "$shown" "${wanted// /}" "${times// /}"
            got=0
            (judge "$folder" 0x00000000 "$expected") >"$folder.verdict" || got=$?
            read_row "$index"
            if ((got != ${verdict// /})); then
                echo "$label: the judge gave $got, not ${verdict// /}, for $what:"
                cat "$folder.verdict"
                failed=1
            fi
        done
    done
    ((failed == 0))
}
