# Wires the notices step of a released build: each time the executable is linked,
# cmake/notices/make-notices.cmake makes the licence notices, SBOM and Debian copyright
# file of the code linked in, from the linker's map and the build's record, into notices/
# of the build folder. A missing package, copyright file or licence fails the build.
# Sets CREDIT_BANNER_MAP_FILE and CREDIT_BANNER_NOTICES_DIR for the record.

# The map's path is given relative to the folder the linker runs in, as CMake does not
# escape every character of a path in a link option ('$' for one).
if(CMAKE_GENERATOR MATCHES "Ninja")
    set(CREDIT_BANNER_MAP_FILE ${PROJECT_BINARY_DIR}/linker.map)
else()
    get_target_property(map_folder credit-banner BINARY_DIR)
    set(CREDIT_BANNER_MAP_FILE ${map_folder}/linker.map)
endif()
target_link_options(credit-banner PRIVATE LINKER:-Map=linker.map)

set(CREDIT_BANNER_NOTICES_DIR ${PROJECT_BINARY_DIR}/notices)
set(notices_outputs
    ${CREDIT_BANNER_NOTICES_DIR}/THIRD-PARTY-NOTICES.txt
    ${CREDIT_BANNER_NOTICES_DIR}/credit-banner.cdx.json
    ${CREDIT_BANNER_NOTICES_DIR}/copyright
    ${CREDIT_BANNER_NOTICES_DIR}/licence)
file(GLOB notices_scripts ${PROJECT_SOURCE_DIR}/cmake/notices/*.cmake
    ${PROJECT_SOURCE_DIR}/cmake/common/*.cmake)
# The map is written by the link that writes the executable, and CMake cannot say so from
# here (Ninja would then find no rule for it): depending on the one is depending on both.
add_custom_command(OUTPUT ${notices_outputs}
    COMMAND ${CMAKE_COMMAND} -D record=${PROJECT_BINARY_DIR}/record.json
        -D notices_output_dir=${CREDIT_BANNER_NOTICES_DIR}
        -P ${PROJECT_SOURCE_DIR}/cmake/notices/make-notices.cmake
    DEPENDS credit-banner ${PROJECT_BINARY_DIR}/record.json ${notices_scripts}
        ${PROJECT_SOURCE_DIR}/LICENSE
    COMMENT "Finding the licences of the code linked into credit-banner"
    VERBATIM)
add_custom_target(credit-banner-notices ALL DEPENDS ${notices_outputs})
