# Releases, for the builds whose row in builds.table names release formats. CPack's
# External generator stages the install of every component into one tree; the project's
# own step, make-release.cmake, checks that tree against the build's own files, makes each
# release file of the build from it once, reads each back with the tools its users read it
# with, and writes the checksums. `cpack --preset <build>` runs it.
if(NOT CREDIT_BANNER_FORMATS)
    return()
endif()
string(REPLACE " " ";" formats "${CREDIT_BANNER_FORMATS}")

# Who the packages name as their maintainer.
set(CREDIT_BANNER_MAINTAINER "the credit-banner authors <credit-banner@users.noreply.invalid>")

include(${CMAKE_CURRENT_LIST_DIR}/release-time.cmake)
release_time_of(${PROJECT_SOURCE_DIR} ${CREDIT_BANNER_VERSION_DATE}
    CREDIT_BANNER_RELEASE_TIME CREDIT_BANNER_SOURCE_COMMIT history_files)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${history_files})
message(STATUS "The release is dated ${CREDIT_BANNER_RELEASE_TIME}")

# The licence notices, SBOM and copyright file of the code linked in from the toolchain.
include(${CMAKE_CURRENT_LIST_DIR}/notices.cmake)

# The Debian changelog: one entry, for this version, on the version's date.
if("deb" IN_LIST formats)
    unix_time_of_date(${CREDIT_BANNER_VERSION_DATE} version_time)
    set(builder_time "$ENV{SOURCE_DATE_EPOCH}")
    set(ENV{SOURCE_DATE_EPOCH} ${version_time})
    string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
    set(ENV{SOURCE_DATE_EPOCH} "${builder_time}")
    if(builder_time STREQUAL "")
        unset(ENV{SOURCE_DATE_EPOCH})
    endif()
    configure_file(${PROJECT_SOURCE_DIR}/packaging/deb/changelog.in packaging/changelog @ONLY)
    compressed_product(${PROJECT_BINARY_DIR}/packaging/changelog)
endif()

# The names of this build's release files, by format.
if(WIN32)
    set(archive_folder ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
else()
    set(archive_folder ${PROJECT_NAME}-${PROJECT_VERSION}-Linux-${CREDIT_BANNER_MACHINE})
endif()
set(release_file_names "")
foreach(format IN LISTS formats)
    if(format MATCHES "^(tar.gz|zip|msi)$")
        list(APPEND release_file_names ${archive_folder}.${format})
    elseif(format STREQUAL "deb")
        list(APPEND release_file_names ${PROJECT_NAME}_${PROJECT_VERSION}_${CREDIT_BANNER_ARCH}.deb)
    elseif(format STREQUAL "rpm")
        list(APPEND release_file_names ${PROJECT_NAME}-${PROJECT_VERSION}-1.${CREDIT_BANNER_RPM}.rpm)
    else()
        message(FATAL_ERROR "builds.table names a release format '${format}' that cannot be made")
    endif()
endforeach()
set(CREDIT_BANNER_RELEASE_FILES ${release_file_names})

# What the packaging step checks the release against: the build's own record of its
# release, which no packaging setting can change.
set(components program)
foreach(format IN ITEMS deb rpm)
    if(format IN_LIST formats)
        list(APPEND components ${format})
    endif()
endforeach()
set(record "# What this build releases, written by the build for its packaging step.\n")
foreach(variable IN ITEMS PROJECT_NAME PROJECT_VERSION PROJECT_DESCRIPTION PROJECT_SOURCE_DIR
        PROJECT_BINARY_DIR CREDIT_BANNER_BUILD CREDIT_BANNER_ARCH CREDIT_BANNER_RPM
        CREDIT_BANNER_MAINTAINER CREDIT_BANNER_VERSION_DATE CREDIT_BANNER_RELEASE_TIME
        CREDIT_BANNER_SOURCE_COMMIT)
    string(APPEND record "set(${variable} [==[${${variable}}]==])\n")
endforeach()
string(APPEND record "set(release_formats [==[${formats}]==])\n"
    "set(release_file_names [==[${release_file_names}]==])\n"
    "set(release_archive_folder [==[${archive_folder}]==])\n"
    "set(release_components [==[${components}]==])\n")
foreach(component IN LISTS components)
    get_property(files GLOBAL PROPERTY release_files_${component})
    string(APPEND record "set(release_files_${component} [==[${files}]==])\n")
endforeach()
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/release-record.cmake CONTENT "${record}")

set(CPACK_GENERATOR External)
set(CPACK_EXTERNAL_ENABLE_STAGING ON)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/make-release.cmake)
set(CPACK_COMPONENTS_ALL ${components})
# The staged tree, and the name of CPack's own description of what it staged, which it
# leaves beside the release files.
set(CPACK_PACKAGE_FILE_NAME cpack-stage)
# Read by cpack after its -D settings, for each generator: what makes the release, which
# a setting given to cpack does not change.
configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack-project.cmake.in cpack-project.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack-project.cmake)
include(CPack)
