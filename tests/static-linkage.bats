#!/usr/bin/env bats
# The static build needs no loader and no shared library, and is for its machine.
#
# CTest gives READELF, and what the executable must be:
#   BANNER_ELF_MACHINE     the machine, as readelf names it
#   BANNER_PAGE_ALIGNMENT  the largest page size of that machine's kernels, which every
#                          loaded segment must be aligned to, in bytes

@test "the executable has no dynamic section and no interpreter" {
    run "${READELF:-readelf}" --dynamic "$BANNER_EXE"
    [[ $status -eq 0 ]]
    [[ $output == *"There is no dynamic section in this file."* ]]
    run "${READELF:-readelf}" --program-headers "$BANNER_EXE"
    [[ $output != *INTERP* ]]
}

@test "the executable is a 64-bit ELF for the build's machine" {
    run "${READELF:-readelf}" --file-header "$BANNER_EXE"
    [[ $status -eq 0 ]]
    [[ $output =~ Class:\ +ELF64 ]]
    [[ $output =~ Machine:\ +${BANNER_ELF_MACHINE:?}$'\n' ]] || {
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
