# The names of the release files of a released build, by format, with the release's label
# (see packaging.cmake), and of the one folder each archive holds: sets
# CREDIT_BANNER_RELEASE_FORMATS, CREDIT_BANNER_RELEASE_FILES and
# CREDIT_BANNER_ARCHIVE_FOLDER.
string(REPLACE " " ";" CREDIT_BANNER_RELEASE_FORMATS "${CREDIT_BANNER_FORMATS}")
if(WIN32)
    set(CREDIT_BANNER_ARCHIVE_FOLDER ${PROJECT_NAME}-${CREDIT_BANNER_RELEASE_LABEL}-win64)
else()
    set(CREDIT_BANNER_ARCHIVE_FOLDER ${PROJECT_NAME}-${CREDIT_BANNER_RELEASE_LABEL}-Linux-${CREDIT_BANNER_MACHINE})
endif()
set(CREDIT_BANNER_RELEASE_FILES "")
foreach(format IN LISTS CREDIT_BANNER_RELEASE_FORMATS)
    if(format MATCHES "^(tar.gz|zip|msi)$")
        list(APPEND CREDIT_BANNER_RELEASE_FILES ${CREDIT_BANNER_ARCHIVE_FOLDER}.${format})
    elseif(format STREQUAL "deb")
        list(APPEND CREDIT_BANNER_RELEASE_FILES ${PROJECT_NAME}_${CREDIT_BANNER_RELEASE_LABEL}_${CREDIT_BANNER_ARCH}.deb)
    elseif(format STREQUAL "rpm")
        list(APPEND CREDIT_BANNER_RELEASE_FILES ${PROJECT_NAME}-${CREDIT_BANNER_RELEASE_LABEL}-1.${CREDIT_BANNER_RPM}.rpm)
    else()
        message(FATAL_ERROR "builds.table names a release format '${format}' that cannot be made")
    endif()
endforeach()

