# Wires the notices step of a released build: each time the executable is linked, and
# only then, cmake/notices/make-notices.py, run by Debian's python3, makes the licence
# notices, SBOM and Debian copyright file of the code linked in, from the linker's map and
# the build's record, into notices/ of the build folder. A missing package, copyright file or licence fails the
# build. Included where the executable is defined (src/), as a step of its link must be;
# sets CREDIT_BANNER_MAP_FILE and CREDIT_BANNER_NOTICES_DIR for the record, in the scope
# above.
if(NOT CREDIT_BANNER_FORMATS)
    return()
endif()

# The map's path is given relative to the folder the linker runs in, as CMake does not
# escape every character of a path in a link option ('$' for one).
if(CMAKE_GENERATOR MATCHES "Ninja")
    set(CREDIT_BANNER_MAP_FILE ${PROJECT_BINARY_DIR}/linker.map)
else()
    set(CREDIT_BANNER_MAP_FILE ${CMAKE_CURRENT_BINARY_DIR}/linker.map)
endif()
set(CREDIT_BANNER_MAP_FILE ${CREDIT_BANNER_MAP_FILE} PARENT_SCOPE)
target_link_options(credit-banner PRIVATE LINKER:-Map=linker.map)

set(CREDIT_BANNER_NOTICES_DIR ${PROJECT_BINARY_DIR}/notices)
set(CREDIT_BANNER_NOTICES_DIR ${CREDIT_BANNER_NOTICES_DIR} PARENT_SCOPE)
set(notices_outputs
    ${CREDIT_BANNER_NOTICES_DIR}/THIRD-PARTY-NOTICES.txt
    ${CREDIT_BANNER_NOTICES_DIR}/credit-banner.cdx.json
    ${CREDIT_BANNER_NOTICES_DIR}/copyright
    ${CREDIT_BANNER_NOTICES_DIR}/licence)
file(GLOB notices_scripts ${PROJECT_SOURCE_DIR}/cmake/notices/*.py)
# The notices describe one link, and are made by it, from its map and the package
# database as the link found it: never again without a link, when the database may name
# other packages than the executable holds. What else they are made from links the
# executable again when it changes. A failing step fails the link: make then removes the
# executable, and Ninja links it again next time.
add_custom_command(TARGET credit-banner POST_BUILD
    # Python's own settings of the environment and the user's modules are not read, and no
    # compiled module is written into the source tree.
    COMMAND /usr/bin/python3 -E -s -B ${PROJECT_SOURCE_DIR}/cmake/notices/make-notices.py
        ${PROJECT_BINARY_DIR}/record.json ${CREDIT_BANNER_NOTICES_DIR}
    BYPRODUCTS ${notices_outputs}
    COMMENT "Finding the licences of the code linked into credit-banner"
    VERBATIM)
set_property(TARGET credit-banner APPEND PROPERTY LINK_DEPENDS
    ${PROJECT_BINARY_DIR}/record.json ${notices_scripts} ${PROJECT_SOURCE_DIR}/LICENSE
    ${CREDIT_BANNER_BUILD_TABLE})
