# shellcheck shell=bash
# Reads what the tests know of the build under test from its record, record.json, which
# the build writes when it is configured and CTest names in BANNER_RECORD, into these
# variables:
#   BANNER_EXE, BANNER_EMULATOR (its words joined by blanks), BANNER_PLATFORM (windows or
#   linux), BANNER_BUILD, BANNER_KIND, BANNER_BUILD_DIR, BANNER_SOURCE_DIR, BANNER_VERSION,
#   BANNER_VERSION_DATE, BANNER_RELEASED (yes or no), BANNER_RELEASE_FILES (by blanks),
#   BANNER_RELEASE_TIME, BANNER_SOURCE_COMMIT, BANNER_CONFIGURED_SOURCE_DATE_EPOCH,
#   BANNER_NOTICES, BANNER_MAN_PAGE, BANNER_OBJECTS (by "|"), BANNER_DEB_ARCH,
#   BANNER_RPM_ARCH, BANNER_ELF_CLASS, BANNER_BYTE_ORDER, BANNER_ELF_MACHINE,
#   BANNER_PAGE_ALIGNMENT, BANNER_CPUS, BANNER_TO_TEST, and the tools CMAKE_COMMAND,
#   CPACK_COMMAND, BANNER_CXX_COMPILER, OBJDUMP, READELF and WINDRES.

# Prints the value of the jq filter in the record; fails, saying why, where it has none.
record() {
    jq -er "$1" "${BANNER_RECORD:?BANNER_RECORD must name the record.json of the build: run the tests with ctest}"
}

load_record() {
    local assignments
    assignments=$(record '
        def cell(name): .build[name] // "";
        @sh "BANNER_EXE=\(.executable)",
        @sh "BANNER_EMULATOR=\(.emulator | join(" "))",
        @sh "BANNER_PLATFORM=\(if .build.kind == "windows" then "windows" else "linux" end)",
        @sh "BANNER_BUILD=\(.build.build)",
        @sh "BANNER_KIND=\(.build.kind)",
        @sh "BANNER_BUILD_DIR=\(.binary_dir)",
        @sh "BANNER_SOURCE_DIR=\(.source_dir)",
        @sh "BANNER_VERSION=\(.version)",
        @sh "BANNER_VERSION_DATE=\(.version_date)",
        @sh "BANNER_RELEASED=\(if .release then "yes" else "no" end)",
        @sh "BANNER_RELEASE_FILES=\(.release.files // [] | join(" "))",
        @sh "BANNER_RELEASE_TIME=\(.release.time // "")",
        @sh "BANNER_SOURCE_COMMIT=\(.release.commit // "")",
        @sh "BANNER_CONFIGURED_SOURCE_DATE_EPOCH=\(.release.configured_source_date_epoch // "")",
        @sh "BANNER_NOTICES=\(.notices_dir)",
        @sh "BANNER_MAN_PAGE=\([.components.program[] | select(.path | endswith(".1")) | .source] | first // "")",
        @sh "BANNER_OBJECTS=\(.objects | join("|"))",
        @sh "BANNER_DEB_ARCH=\(cell("arch"))",
        @sh "BANNER_RPM_ARCH=\(cell("rpm"))",
        @sh "BANNER_ELF_CLASS=\(cell("class"))",
        @sh "BANNER_BYTE_ORDER=\(cell("order"))",
        @sh "BANNER_ELF_MACHINE=\(cell("ELF machine"))",
        @sh "BANNER_PAGE_ALIGNMENT=\(cell("page"))",
        @sh "BANNER_CPUS=\(cell("CPU models"))",
        @sh "BANNER_TO_TEST=\(cell("to test"))",
        @sh "CMAKE_COMMAND=\(.tools.cmake)",
        @sh "CPACK_COMMAND=\(.tools.cpack)",
        @sh "BANNER_CXX_COMPILER=\(.tools.compiler)",
        @sh "OBJDUMP=\(.tools.objdump)",
        @sh "READELF=\(.tools.readelf)",
        @sh "WINDRES=\(.tools.windres)"') || return
    eval "$assignments"
}
load_record
