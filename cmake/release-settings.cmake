# Read by cpack before it stages anything, once for each generator: refuses what would
# give another archive than the release, takes away what the packager's environment
# could change in it, and leaves no archive of an earlier run to pass for this one's.
file(REMOVE
    "${CPACK_PACKAGE_DIRECTORY}/${CPACK_CREDIT_BANNER_ARCHIVE}"
    "${CPACK_PACKAGE_DIRECTORY}/${CPACK_CREDIT_BANNER_ARCHIVE}.sha256")

if(NOT CPACK_GENERATOR STREQUAL CPACK_CREDIT_BANNER_GENERATOR)
    message(FATAL_ERROR "This build is released only as ${CPACK_CREDIT_BANNER_GENERATOR} "
        "(${CPACK_CREDIT_BANNER_ARCHIVE}); the ${CPACK_GENERATOR} generator is not supported.")
endif()

# Settings given to cpack with -D that would give another archive, or one left as CPack
# made it, or none with the release's name.
foreach(setting IN ITEMS POST_BUILD_SCRIPTS PACKAGE_FILE_NAME PACKAGE_CHECKSUM)
    if(NOT "${CPACK_${setting}}" STREQUAL "${CPACK_CREDIT_BANNER_${setting}}")
        message(FATAL_ERROR "CPACK_${setting} is '${CPACK_${setting}}', but the release "
            "${CPACK_CREDIT_BANNER_ARCHIVE} needs '${CPACK_CREDIT_BANNER_${setting}}'.")
    endif()
endforeach()
if(CPACK_SET_DESTDIR OR DEFINED CPACK_PACKAGING_INSTALL_PREFIX)
    message(FATAL_ERROR "CPACK_SET_DESTDIR and CPACK_PACKAGING_INSTALL_PREFIX would move the "
        "files of ${CPACK_CREDIT_BANNER_ARCHIVE}: the release is made without them.")
endif()

# Settings of the install step and of the archiving tools that would put links, or
# nothing, in place of the staged files, or change the archive's bytes.
foreach(variable IN ITEMS CMAKE_INSTALL_MODE DESTDIR TAR_OPTIONS GZIP PERL5OPT PERL5LIB PERLLIB)
    unset(ENV{${variable}})
endforeach()

include(${CPACK_CREDIT_BANNER_SCRIPTS_DIR}/release-time.cmake)
