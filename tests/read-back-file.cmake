# Runs the release step's read-back checks (cmake/release/read-back.cmake), and those only,
# on one release file of the build, as the step that made it runs them: for
# tests/read-back.bats, which gives it files that a lying writer could have made.
#
#   cmake -D release_record=<record.json> -D format=<tar.gz|zip|deb|rpm>
#       -D release_file=<file> -D release_work=<an empty folder of its own>
#       [-D control_folder=<the .deb's DEBIAN folder>]
#       [-D licence=<the .rpm's licence> -D compressor=<its payload's> -D level=<its level>]
#       -P read-back-file.cmake
#
# Fails, saying why, where the release step would have stopped; release_work is taken away
# then, as the release step takes away what it made.
cmake_policy(VERSION 3.25)
foreach(variable IN ITEMS release_record format release_file release_work)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "${variable} is not given")
    endif()
endforeach()
set(release_tree "${CMAKE_CURRENT_LIST_DIR}/../cmake")
include("${release_tree}/common/read-record.cmake")
load_release_record("${release_record}")
set(release_scratch "")
include("${release_tree}/release/steps.cmake")
include("${release_tree}/release/read-back.cmake")
cmake_path(GET release_file FILENAME name)
set(ENV{LC_ALL} C)
set(ENV{TZ} UTC)

if(format STREQUAL "tar.gz")
    check_tarball_read_back("${release_file}" program "${release_archive_folder}")
elseif(format STREQUAL "zip")
    check_zip_read_back("${release_file}" program "${release_archive_folder}")
elseif(format STREQUAL "deb")
    check_deb_read_back("${release_file}" deb "${control_folder}")
elseif(format STREQUAL "rpm")
    check_rpm_read_back("${release_file}" rpm "${licence}" "${compressor}" "${level}")
else()
    message(FATAL_ERROR "No release file is made as '${format}'")
endif()
message(STATUS "${name}: read back as the build's files")
