# What is installed, and what each release format holds, in its own layout: one
# release_file() a file (see release-files.cmake). A released build's layout is its
# release's, which its users rely on (packaging/release-contract/), whatever
# CMAKE_INSTALL_*DIR the build is configured with; only a build that is not released
# installs where GNUInstallDirs says.
include(${CMAKE_CURRENT_LIST_DIR}/release-files.cmake)
set(program $<TARGET_FILE:credit-banner>)
set(notices ${PROJECT_BINARY_DIR}/notices)

if(WIN32)
    # A zip is unpacked where its user likes: all but the executable stands at its top.
    release_file(program 755 bin ${program})
    release_file(program 644 . ${PROJECT_BINARY_DIR}/README.txt)
    release_file(program 644 . ${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)
    release_file(program 644 . ${notices}/THIRD-PARTY-NOTICES.txt)
    release_file(program 644 . ${notices}/credit-banner.cdx.json)
    return()
endif()

if(NOT CREDIT_BANNER_FORMATS)
    include(GNUInstallDirs)
    release_file(program 755 ${CMAKE_INSTALL_BINDIR} ${program})
    release_file(program 644 ${CMAKE_INSTALL_MANDIR}/man1 ${PROJECT_BINARY_DIR}/man/credit-banner.1)
    release_file(program 644 ${CMAKE_INSTALL_DOCDIR} ${PROJECT_SOURCE_DIR}/LICENSE)
    return()
endif()

release_file(program 755 bin ${program})
release_file(program 644 share/man/man1 ${PROJECT_BINARY_DIR}/man/credit-banner.1)
set(docdir share/doc/${PROJECT_NAME})
release_file(program 644 ${docdir} ${PROJECT_SOURCE_DIR}/LICENSE)
release_file(program 644 ${docdir} ${notices}/THIRD-PARTY-NOTICES.txt)
release_file(program 644 ${docdir} ${notices}/credit-banner.cdx.json)

# Debian's layout: its copyright file covers the program and all that is linked into it.
set(packaging ${PROJECT_BINARY_DIR}/packaging)
release_file(deb 755 usr/bin ${program})
release_file(deb 644 usr/share/man/man1 ${PROJECT_BINARY_DIR}/man/credit-banner.1.gz)
release_file(deb 644 usr/share/doc/credit-banner ${notices}/copyright)
release_file(deb 644 usr/share/doc/credit-banner ${packaging}/changelog.gz)
release_file(deb 644 usr/share/doc/credit-banner ${notices}/credit-banner.cdx.json)
release_file(deb 644 usr/share/lintian/overrides
    ${PROJECT_SOURCE_DIR}/packaging/deb/lintian-overrides credit-banner)

release_file(rpm 755 usr/bin ${program})
release_file(rpm 644 usr/share/man/man1 ${PROJECT_BINARY_DIR}/man/credit-banner.1.gz)
release_file(rpm 644 usr/share/licenses/credit-banner ${PROJECT_SOURCE_DIR}/LICENSE)
release_file(rpm 644 usr/share/doc/credit-banner ${notices}/THIRD-PARTY-NOTICES.txt)
release_file(rpm 644 usr/share/doc/credit-banner ${notices}/credit-banner.cdx.json)
