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

@test "the executable names no interpreter and needs no shared library" {
    run "${READELF:-readelf}" --program-headers --wide "$BANNER_EXE"
    [[ $status -eq 0 && $output == *"Program Headers:"* ]] || {
        echo "readelf (status $status) lists no program headers:"
        echo "$output"
        return 1
    }
    if grep -E '^ +INTERP ' <<<"$output"; then
        echo "it names an interpreter, a loader to start it"
        return 1
    fi
    # A static PIE has a dynamic section all the same, which its start reads to relocate it.
    run "${READELF:-readelf}" --dynamic --wide "$BANNER_EXE"
    [[ $status -eq 0 && ($output == *"There is no dynamic section in this file."* ||
        $output == *"Dynamic section at offset "*) ]] || {
        echo "readelf (status $status) shows no dynamic section, nor says there is none:"
        echo "$output"
        return 1
    }
    if grep -F '(NEEDED)' <<<"$output"; then
        echo "it needs the shared libraries above"
        return 1
    fi
}

# Prints the type of each relocation that readelf lists, one a line; fails unless it
# lists as many as its sections' headers count.
relocation_types() {
    local listing
    listing=$("${READELF:-readelf}" --relocs --wide "$BANNER_EXE") || return
    if [[ $listing == *"There are no relocations in this file."* ]]; then
        return 0
    fi
    awk '/^Relocation section / { counted += $(NF - 1); inside = 1; next }
        inside && $1 ~ /^[0-9a-f]+$/ && NF >= 3 { print $3; listed++ }
        END { if (!counted || listed != counted) exit 1 }' <<<"$listing"
}

@test "every relocation left to make at start is a relative one, the only kind its start makes" {
    local types
    types=$(relocation_types) || {
        echo "readelf listed relocations that could not all be read:"
        "${READELF:-readelf}" --relocs --wide "$BANNER_EXE"
        return 1
    }
    if grep -v '_RELATIVE$' <<<"$types" | grep .; then
        echo "relocations above are not relative: no loader is there to make them"
        return 1
    fi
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
