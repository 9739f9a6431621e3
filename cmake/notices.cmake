# The licence notices, SBOM and Debian copyright file of a released build: made each time
# the executable is linked, from the linker's map, into notices/ of the build folder, by
# third-party-notices.cmake. A missing package, copyright file or licence fails the build.
# Takes CREDIT_BANNER_RELEASE_TIME (the SBOM's time, in seconds since 1970) and
# CREDIT_BANNER_SOURCE_COMMIT (the commit of the source tree, empty without git).
if(NOT DEFINED CREDIT_BANNER_RELEASE_TIME)
    message(FATAL_ERROR "CREDIT_BANNER_RELEASE_TIME is not defined: the SBOM of a released "
        "build is dated with it, the release's time in seconds since 1970")
endif()

# The map's path is given relative to the folder the linker runs in, as CMake does not
# escape every character of a path in a link option ('$' for one).
if(CMAKE_GENERATOR MATCHES "Ninja")
    set(notices_map_file ${PROJECT_BINARY_DIR}/linker.map)
else()
    get_target_property(notices_map_file credit-banner BINARY_DIR)
    set(notices_map_file ${notices_map_file}/linker.map)
endif()
target_link_options(credit-banner PRIVATE LINKER:-Map=linker.map)

# What the step needs to know of the build, in a file of its own, which the tests run the
# step with too.
set(notices_dir ${PROJECT_BINARY_DIR}/notices)
set(notices_inputs ${PROJECT_BINARY_DIR}/notices-inputs.cmake)
set(inputs "")
foreach(pair IN ITEMS "map_file|${notices_map_file}" "compiler|${CMAKE_CXX_COMPILER}"
        "objdump|${CMAKE_OBJDUMP}" "binary_dir|${PROJECT_BINARY_DIR}"
        "version|${PROJECT_VERSION}" "release_time|${CREDIT_BANNER_RELEASE_TIME}"
        "source_commit|${CREDIT_BANNER_SOURCE_COMMIT}" "licence_file|${PROJECT_SOURCE_DIR}/LICENSE")
    string(FIND "${pair}" "|" separator)
    string(SUBSTRING "${pair}" 0 ${separator} name)
    math(EXPR separator "${separator} + 1")
    string(SUBSTRING "${pair}" ${separator} -1 value)
    string(APPEND inputs "set(notices_${name} [==[${value}]==])\n")
endforeach()
file(GENERATE OUTPUT ${notices_inputs} CONTENT "${inputs}")

set(notices_outputs
    ${notices_dir}/THIRD-PARTY-NOTICES.txt
    ${notices_dir}/credit-banner.cdx.json
    ${notices_dir}/copyright)
set(notices_scripts
    third-party-notices.cmake notices-contents.cmake notices-stop.cmake joined-arguments.cmake
    third-party-components.cmake
    debian-package.cmake linked-objects.cmake dep5-copyright.cmake purl.cmake
    third-party-licences.cmake credit-banner-licence.cmake write-notices.cmake
    write-sbom.cmake write-copyright.cmake)
list(TRANSFORM notices_scripts PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
# The map is written by the link that writes the executable, and CMake cannot say so from
# here (Ninja would then find no rule for it): depending on the one is depending on both.
add_custom_command(OUTPUT ${notices_outputs}
    COMMAND ${CMAKE_COMMAND} -D notices_inputs=${notices_inputs}
        -D notices_output_dir=${notices_dir} -P ${CMAKE_CURRENT_LIST_DIR}/third-party-notices.cmake
    DEPENDS credit-banner ${notices_inputs} ${notices_scripts} ${PROJECT_SOURCE_DIR}/LICENSE
    COMMENT "Finding the licences of the code linked into credit-banner"
    VERBATIM)
add_custom_target(credit-banner-notices ALL DEPENDS ${notices_outputs})

