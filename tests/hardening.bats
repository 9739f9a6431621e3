#!/usr/bin/env bats
# The executable is hardened as distributions build theirs, as read back by tools that did
# not make it: readelf and checksec for the Linux builds, objdump for the Windows one.
#
# The build's record names its own readelf and objdump.

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"

# What readelf must show of a Linux executable, three cells a row: the option that prints
# it, an extended regular expression that one line of what it prints must match, and what
# that line says.
readelf_expected=(
    --file-header '^ +Type: +DYN '
    "it is position-independent: the kernel loads it at another address each run"

    --dynamic '\(FLAGS_1\) +Flags:( [A-Z_]+)* PIE( |$)'
    "it is marked as an executable (PIE), not a shared library"

    --dynamic '\(FLAGS\) +([A-Z_]+ )*BIND_NOW( |$)|\(FLAGS_1\) +Flags:( [A-Z_]+)* NOW( |$)'
    "it is bound at start (BIND_NOW): no relocation is left for later"

    --program-headers '^ +GNU_RELRO '
    "its relocated data is to be made read-only once relocated (RELRO)"

    --program-headers '^ +GNU_STACK( +0x[0-9a-f]+){5} +RW +0x[0-9a-f]+$'
    "its stack is read and written, never executed"
)

# What checksec must find in a Linux executable, three cells a row: the field of its JSON
# report, its value, and what it says.
checksec_expected=(
    pie yes "PIE enabled"
    relro full "Full RELRO"
    nx yes "NX enabled"
)

# The flags that the DllCharacteristics of the Windows executable must list, as objdump
# names them, each with what it says.
dll_characteristics_expected=(
    DYNAMIC_BASE "Windows loads it at another address each start (ASLR)"
    HIGH_ENTROPY_VA "that address is taken from the whole 64-bit range"
    NX_COMPAT "its data is never executed (DEP)"
)

# Field names and messages are matched as the tools write them in English.
read_elf() {
    LC_ALL=C "${READELF:-readelf}" --wide "$@" "$BANNER_EXE"
}

object_dump() {
    LC_ALL=C "${OBJDUMP:-x86_64-w64-mingw32-objdump}" "$@" "$BANNER_EXE"
}

skip_unless_elf() {
    ! on_windows || skip "the Windows executable is a PE, which has no ELF headers"
}

@test "readelf: a PIE, bound at start, with RELRO and a stack that is never executed" {
    skip_unless_elf
    local i option pattern meaning failed=0
    for ((i = 0; i < ${#readelf_expected[@]}; i += 3)); do
        option=${readelf_expected[i]} pattern=${readelf_expected[i + 1]} meaning=${readelf_expected[i + 2]}
        run read_elf "$option"
        if ((status != 0)) || ! grep -Eq -- "$pattern" <<<"$output"; then
            echo "not so: $meaning; readelf $option (status $status) printed no line matching $pattern:"
            echo "$output"
            failed=1
        fi
    done
    ((failed == 0))
}

@test "checksec: PIE, full RELRO and NX" {
    skip_unless_elf
    require_tool checksec
    # checksec names the file in its report as it was given, unquoted: a plain name.
    cp "$BANNER_EXE" credit-banner
    run checksec --format=json --file=credit-banner
    # It ends with status 0 when it finds no readelf, having checked nothing.
    if ((status != 0)) || [[ $output != '{ "credit-banner": {'* ]]; then
        echo "checksec (status $status) reported no findings on the executable:"
        echo "$output"
        return 1
    fi
    local i field value meaning failed=0
    for ((i = 0; i < ${#checksec_expected[@]}; i += 3)); do
        field=${checksec_expected[i]} value=${checksec_expected[i + 1]} meaning=${checksec_expected[i + 2]}
        if [[ $output != *"\"$field\":\"$value\""* ]]; then
            echo "checksec does not find $meaning (\"$field\":\"$value\")"
            failed=1
        fi
    done
    ((failed == 0)) || {
        echo "$output"
        return 1
    }
}

# Prints the flags that objdump lists under DllCharacteristics, one a line.
dll_characteristics() {
    awk '/^DllCharacteristics[ \t]/ { inside = 1; next }
        inside && /^[ \t]+[A-Z_]+[ \t]*$/ { print $1; next }
        { inside = 0 }' <<<"$1"
}

@test "objdump: the Windows executable is moved at each start, high in 64 bits, and executes no data" {
    on_windows || skip "only a Windows executable has DllCharacteristics"
    run object_dump --private-headers
    [[ $status -eq 0 && $output == *DllCharacteristics* ]] || {
        echo "objdump (status $status) shows no DllCharacteristics:"
        echo "$output"
        return 1
    }
    local flags i flag meaning failed=0
    flags=$(dll_characteristics "$output")
    for ((i = 0; i < ${#dll_characteristics_expected[@]}; i += 2)); do
        flag=${dll_characteristics_expected[i]} meaning=${dll_characteristics_expected[i + 1]}
        if ! grep -qx -- "$flag" <<<"$flags"; then
            echo "not so: $meaning; DllCharacteristics has no $flag"
            failed=1
        fi
    done
    ((failed == 0)) || {
        printf 'DllCharacteristics lists:\n%s\n' "$flags"
        return 1
    }
}

@test "objdump: the Windows executable keeps the base relocations that let it be moved" {
    on_windows || skip "only a Windows executable has base relocations"
    run object_dump --private-headers
    [[ $status -eq 0 ]]
    local size
    size=$(awk '/Base Relocation Directory/ { print $3 }' <<<"$output")
    [[ $size =~ ^[0-9a-f]+$ && $((16#$size)) -gt 0 ]] || {
        echo "the base relocation directory is empty or missing (size '$size'):"
        echo "$output"
        return 1
    }
    if [[ $output == *"relocations stripped"* ]]; then
        echo "the header says its relocations are stripped"
        return 1
    fi
}
