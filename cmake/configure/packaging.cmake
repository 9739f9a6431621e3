# Configures the release of a build whose row in builds.table names release formats: checks
# the settings it is built with (release-settings.cmake), dates and labels it, names its
# release files (release-names.cmake), writes the Debian changelog, and sets up cpack (the
# notices step is wired where the executable is defined, by notices.cmake). CPack's
# External generator stages the install of every component into one tree; the project's
# own step, cmake/release/make-release.cmake, checks that tree against the build's record,
# makes each release file of the build from it once, reads each back, and writes the
# checksums. `cpack --preset <build>` runs it.
# Sets CREDIT_BANNER_RELEASE_TIME, CREDIT_BANNER_SOURCE_COMMIT and CREDIT_BANNER_RELEASE_LABEL
# for the record.
if(NOT CREDIT_BANNER_FORMATS)
    return()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/release-settings.cmake)

# Who the packages name as their maintainer: the holders of the copyright that LICENSE
# states, as the notices name them too, at the project's address.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE holders REGEX "^Copyright \\(c\\) [0-9]+ .")
if(NOT holders MATCHES "^Copyright \\(c\\) [0-9]+ ([^;]+)$")
    message(FATAL_ERROR "${PROJECT_SOURCE_DIR}/LICENSE states no one copyright: '${holders}'")
endif()
set(CREDIT_BANNER_MAINTAINER "${CMAKE_MATCH_1} <credit-banner@users.noreply.invalid>")

include(${CMAKE_CURRENT_LIST_DIR}/release-time.cmake)
release_time_of(${PROJECT_SOURCE_DIR} ${CREDIT_BANNER_VERSION_DATE}
    CREDIT_BANNER_RELEASE_TIME CREDIT_BANNER_SOURCE_COMMIT history_files source_modified)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${history_files})
message(STATUS "The release is dated ${CREDIT_BANNER_RELEASE_TIME}")
# The release's label: its version, or, made from tracked files that differ from their
# commit, the version marked as modified, so that it never passes for the commit's own.
# The release files are named with it, and the packages and the SBOM give it as their
# version; '+' is allowed there by dpkg and rpm alike.
set(CREDIT_BANNER_RELEASE_LABEL ${PROJECT_VERSION})
if(source_modified)
    string(APPEND CREDIT_BANNER_RELEASE_LABEL "+modified")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/release-names.cmake)

# The Debian changelog: one entry, for this version, on the version's date.
if("deb" IN_LIST CREDIT_BANNER_RELEASE_FORMATS)
    unix_time_of_date(${CREDIT_BANNER_VERSION_DATE} version_time)
    format_time(${version_time} "%a, %d %b %Y %H:%M:%S +0000" changelog_date)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/deb/changelog.in packaging/changelog @ONLY)
    compressed_product(${PROJECT_BINARY_DIR}/packaging/changelog)
endif()

set(CPACK_GENERATOR External)
set(CPACK_EXTERNAL_ENABLE_STAGING ON)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/release/make-release.cmake)
get_property(CPACK_COMPONENTS_ALL GLOBAL PROPERTY release_components)
# The staged tree, and the name of CPack's own description of what it staged, which it
# leaves beside the release files.
set(CPACK_PACKAGE_FILE_NAME cpack-stage)
# Read by cpack after its -D settings, for each generator: what makes the release, which
# a setting given to cpack does not change.
configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack-project.cmake.in cpack-project.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack-project.cmake)
include(CPack)
