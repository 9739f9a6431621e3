# Release archives, made by CPack from the install rules: a tarball of each static Linux
# build and a zip of the Windows build. Other builds are not released.
if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_SYSTEM_NAME win64)
    set(archive_extension .zip)
elseif(CREDIT_BANNER_STATIC)
    set(CPACK_GENERATOR TGZ)
    set(CPACK_SYSTEM_NAME Linux-${CMAKE_SYSTEM_PROCESSOR})
    set(archive_extension .tar.gz)
else()
    return()
endif()

set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
set(CREDIT_BANNER_RELEASE_ARCHIVE ${CPACK_PACKAGE_FILE_NAME}${archive_extension})

# An archive rebuilt from the same commit is the same to the byte, and a checksum file
# in the format of `sha256sum -c` stands beside it. Each archive is made anew from the
# staged files by the normalizing step, which is why no other generator is allowed.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/release-settings.cmake)
set(CPACK_POST_BUILD_SCRIPTS
    ${CMAKE_CURRENT_LIST_DIR}/normalize-release-archive.cmake
    ${CMAKE_CURRENT_LIST_DIR}/check-release-archive.cmake)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_CREDIT_BANNER_GENERATOR ${CPACK_GENERATOR})
# Copies of the settings that make the release, against which cpack -D is checked.
set(CPACK_CREDIT_BANNER_POST_BUILD_SCRIPTS ${CPACK_POST_BUILD_SCRIPTS})
set(CPACK_CREDIT_BANNER_PACKAGE_FILE_NAME ${CPACK_PACKAGE_FILE_NAME})
set(CPACK_CREDIT_BANNER_PACKAGE_CHECKSUM ${CPACK_PACKAGE_CHECKSUM})
set(CPACK_CREDIT_BANNER_ARCHIVE ${CREDIT_BANNER_RELEASE_ARCHIVE})
set(CPACK_CREDIT_BANNER_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_CREDIT_BANNER_SCRIPTS_DIR ${CMAKE_CURRENT_LIST_DIR})
# The time of the archives' entries when neither SOURCE_DATE_EPOCH nor git history is
# there to give one: the start of the version's date.
include(${CMAKE_CURRENT_LIST_DIR}/version-date.cmake)
unix_time_of_date(${CREDIT_BANNER_VERSION_DATE} CPACK_CREDIT_BANNER_VERSION_TIME)

include(CPack)

# The licence notices, SBOM and copyright file of the code linked in from the toolchain.
include(${CMAKE_CURRENT_LIST_DIR}/notices.cmake)
