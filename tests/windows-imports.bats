#!/usr/bin/env bats
# The Windows executable starts on a machine that has only Windows' own DLLs.

# shellcheck source=tests/record.bash
source "$BATS_TEST_DIRNAME/record.bash"

@test "the executable imports only KERNEL32.dll and msvcrt.dll" {
    local imports
    imports=$("${OBJDUMP:-x86_64-w64-mingw32-objdump}" -p "$BANNER_EXE" |
        sed -n 's/^[[:space:]]*DLL Name: //p' | sort -f)
    [[ $imports == $'KERNEL32.dll\nmsvcrt.dll' ]] || {
        echo "imports:"
        echo "$imports"
        return 1
    }
}
