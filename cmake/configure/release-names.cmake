# The names of the release files of a build whose row in builds.table names release
# formats, by format, and of the one folder each archive holds: sets
# CREDIT_BANNER_RELEASE_FORMATS, CREDIT_BANNER_RELEASE_FILES and
# CREDIT_BANNER_ARCHIVE_FOLDER (all empty for a build that is not released).
string(REPLACE " " ";" CREDIT_BANNER_RELEASE_FORMATS "${CREDIT_BANNER_FORMATS}")
if(WIN32)
    set(CREDIT_BANNER_ARCHIVE_FOLDER ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
elseif(CREDIT_BANNER_FORMATS)
    set(CREDIT_BANNER_ARCHIVE_FOLDER ${PROJECT_NAME}-${PROJECT_VERSION}-Linux-${CREDIT_BANNER_MACHINE})
endif()
set(CREDIT_BANNER_RELEASE_FILES "")
foreach(format IN LISTS CREDIT_BANNER_RELEASE_FORMATS)
    if(format MATCHES "^(tar.gz|zip|msi)$")
        list(APPEND CREDIT_BANNER_RELEASE_FILES ${CREDIT_BANNER_ARCHIVE_FOLDER}.${format})
    elseif(format STREQUAL "deb")
        list(APPEND CREDIT_BANNER_RELEASE_FILES ${PROJECT_NAME}_${PROJECT_VERSION}_${CREDIT_BANNER_ARCH}.deb)
    elseif(format STREQUAL "rpm")
        list(APPEND CREDIT_BANNER_RELEASE_FILES ${PROJECT_NAME}-${PROJECT_VERSION}-1.${CREDIT_BANNER_RPM}.rpm)
    else()
        message(FATAL_ERROR "builds.table names a release format '${format}' that cannot be made")
    endif()
endforeach()

