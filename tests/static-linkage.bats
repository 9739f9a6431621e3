#!/usr/bin/env bats
# The static build needs no loader and no shared library, and is for its machine.
# What it must be is its build's row of builds.table: the ELF class, byte order and machine,
# and the largest page size of that machine's kernels, which every loaded segment must be
# aligned to.

# shellcheck source=tests/record.bash
source "$BATS_TEST_DIRNAME/record.bash"

setup() {
    # readelf's messages and field names are matched as it writes them in English.
    export LC_ALL=C
}

@test "the executable has no dynamic section and no interpreter" {
    run "${READELF:-readelf}" --dynamic "$BANNER_EXE"
    [[ $status -eq 0 ]]
    [[ $output == *"There is no dynamic section in this file."* ]]
    run "${READELF:-readelf}" --program-headers "$BANNER_EXE"
    [[ $output != *INTERP* ]]
}

@test "the executable is an ELF of the build's class, byte order and machine" {
    run "${READELF:-readelf}" --file-header "$BANNER_EXE"
    [[ $status -eq 0 ]]
    [[ $output =~ Class:\ +"${BANNER_ELF_CLASS:?}"$'\n' &&
        $output =~ Data:\ +"2's complement, ${BANNER_BYTE_ORDER:?} endian"$'\n' &&
        $output =~ Machine:\ +"${BANNER_ELF_MACHINE:?}"$'\n' ]] || {
        echo "expected $BANNER_ELF_CLASS, $BANNER_BYTE_ORDER endian, $BANNER_ELF_MACHINE; found:"
        echo "$output"
        return 1
    }
}

@test "every loaded segment is aligned to the machine's largest page" {
    local alignments alignment
    alignments=$("${READELF:-readelf}" --program-headers --wide "$BANNER_EXE" | awk '$1 == "LOAD" { print $NF }')
    [[ -n $alignments ]]
    for alignment in $alignments; do
        ((alignment >= ${BANNER_PAGE_ALIGNMENT:?})) || {
            echo "a segment aligned to $alignment, below $BANNER_PAGE_ALIGNMENT"
            return 1
        }
    done
}
