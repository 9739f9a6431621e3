#!/usr/bin/env bats
# The static build needs no loader and no shared library.

@test "the executable has no dynamic section" {
    run "${READELF:-readelf}" --dynamic "$BANNER_EXE"
    [[ $status -eq 0 ]]
    [[ $output == *"There is no dynamic section in this file."* ]]
    run "${READELF:-readelf}" --program-headers "$BANNER_EXE"
    [[ $output != *INTERP* ]]
}
