# Run by cpack (as the package script of CPack's External generator) once it has installed
# every component of the release into one staged tree: checks that the tools that write
# the release files are those its SBOM names (tools.cmake), checks that tree against the
# build's own files, and its executable against the build's machine (machine.cmake); makes
# each release file of the build from it, once; reads each back with the tools its users
# read it with, and with readers that did not write it (read-back.cmake), and compares what
# it holds with the build's files again; and only then writes the checksums. Any failure
# takes all it made away and stops cpack. Nothing here is taken from cpack's settings but
# where CPack staged the tree.
# The policies of the CMake the project needs, as the project has them: a list keeps its
# empty items, say, as a table's empty cells.
cmake_policy(VERSION 3.25)
if(NOT DEFINED release_record)
    message(FATAL_ERROR "cpack read no record of this build's release: run it with the "
        "build's own settings, as cpack --preset <build> or cpack --config "
        "<build folder>/CPackConfig.cmake")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../common/read-record.cmake)
load_release_record("${release_record}")
set(release_work "${CPACK_TOPLEVEL_DIRECTORY}/release")
set(release_scratch "")
set(CPACK_EXTERNAL_BUILT_PACKAGES "")
include(${CMAKE_CURRENT_LIST_DIR}/steps.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/read-back.cmake)
foreach(step IN ITEMS tarball zip deb rpm msi)
    include(${CMAKE_CURRENT_LIST_DIR}/${step}.cmake)
endforeach()
file(REMOVE_RECURSE "${release_work}")
file(MAKE_DIRECTORY "${release_work}")
# Every tool lists, sorts and dates alike, whoever runs it.
set(ENV{LC_ALL} C)
set(ENV{TZ} UTC)
set(ENV{SOURCE_DATE_EPOCH} ${CREDIT_BANNER_RELEASE_TIME})

check_component_paths()
check_release_tools()
foreach(component IN LISTS release_components)
    compare_tree("The staged ${component} tree" "${CPACK_TEMPORARY_DIRECTORY}/${component}"
        ${component})
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/machine.cmake)

# Each release file, made by the step of its format from the staged tree of the component
# it holds, in the work folder.
set(made "")
set(staged "${CPACK_TEMPORARY_DIRECTORY}")
set(licence_file "${CREDIT_BANNER_NOTICES_DIR}/licence")
foreach(format name IN ZIP_LISTS release_formats release_file_names)
    set(file "${release_work}/${name}")
    if(format STREQUAL "tar.gz")
        make_tarball("${staged}/program" program "${release_archive_folder}" "${file}" made_file)
    elseif(format STREQUAL "zip")
        make_zip("${staged}/program" program "${release_archive_folder}" "${file}" made_file)
    elseif(format STREQUAL "deb")
        make_deb("${staged}/deb" deb "${file}" made_file)
    elseif(format STREQUAL "rpm")
        make_rpm("${staged}/rpm" rpm "${licence_file}" "${file}" made_file)
    elseif(format STREQUAL "msi")
        make_msi("${staged}/program" program "${licence_file}" "${file}" made_file)
    else()
        stop_release("The build's record names the format '${format}', which no step makes: "
            "configure the build again")
    endif()
    list(APPEND made "${made_file}")
    message(STATUS "${name}: made, and checked against the build's files")
endforeach()

# What users receive is checked as they would check it, by scripts/verify-release, in a
# folder that holds the release files alone.
set(verified "${release_work}/verified")
file(MAKE_DIRECTORY "${verified}")
foreach(file IN LISTS made)
    cmake_path(GET file FILENAME name)
    file(CREATE_LINK "${file}" "${verified}/${name}")
endforeach()
set(expected_commit "")
if(NOT CREDIT_BANNER_SOURCE_COMMIT STREQUAL "")
    set(expected_commit --commit "${CREDIT_BANNER_SOURCE_COMMIT}")
endif()
execute_process(COMMAND "${PROJECT_SOURCE_DIR}/scripts/verify-release" --build
        "${CREDIT_BANNER_BUILD}" --without-checksums --time ${CREDIT_BANNER_RELEASE_TIME}
        ${expected_commit} "${verified}"
    RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT status STREQUAL "0")
    stop_release("scripts/verify-release finds the release files faulty (${status}):\n${said}")
endif()
message(STATUS "${said}")
file(REMOVE_RECURSE "${verified}")

foreach(file IN LISTS made)
    file(SHA256 "${file}" hash)
    cmake_path(GET file FILENAME name)
    file(WRITE "${file}.sha256" "${hash}  ${name}\n")
    list(APPEND CPACK_EXTERNAL_BUILT_PACKAGES "${file}" "${file}.sha256")
endforeach()
