#!/usr/bin/env bats
# The Windows executable names itself and its version, as Windows shows under the file's
# Properties, Details, read back out of the executable by windres.

# shellcheck source=tests/record.bash
source "$BATS_TEST_DIRNAME/record.bash"

setup() {
    # As an .rc text, without its indent.
    resource=$("${WINDRES:-x86_64-w64-mingw32-windres}" --input "$BANNER_EXE" --output-format rc |
        sed 's/^ *//')
    # The numeric form of the version: four numbers, the missing ones 0.
    local IFS=.
    read -r major minor patch tweak <<<"${BANNER_VERSION:?}"
    numeric="${major:-0}, ${minor:-0}, ${patch:-0}, ${tweak:-0}"
}

@test "the file and product versions, text and numeric, are the project's" {
    local line
    for line in "FILEVERSION $numeric" "PRODUCTVERSION $numeric" \
        "VALUE \"FileVersion\", \"$BANNER_VERSION\"" "VALUE \"ProductVersion\", \"$BANNER_VERSION\""; do
        grep -qxF "$line" <<<"$resource" || {
            echo "no '$line' in:"
            echo "$resource"
            return 1
        }
    done
}

@test "the resource names the program and its original file, in U.S. English" {
    local expected value
    while IFS='|' read -r name expected; do
        value=$(sed -n "s/^ *VALUE \"$name\", \"\(.*\)\"$/\1/p" <<<"$resource")
        [[ $value == "$expected" ]] || {
            echo "$name is '$value', expected '$expected'"
            return 1
        }
    done <<'TABLE'
FileDescription|Print a fixed four-line credit banner
InternalName|credit-banner
OriginalFilename|credit-banner.exe
ProductName|credit-banner
TABLE
    [[ $resource == *'BLOCK "040904B0"'* && $resource == *'VALUE "Translation", 0x409, 1200'* ]]
}
