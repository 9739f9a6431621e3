# Writes build/<build>/record.json, the one record of the build, when it is configured:
# its row of builds.table, its version and date, and for a released build the release's
# time, commit and label, formats, files and the tools that write them; each component's
# files, with their modes and the build's files they are; where the build keeps its
# executable, objects, linker map, the list of its headers and compilers and its notices;
# and the tools it was configured with. The notices step, the packaging step, the tests
# (CTest names the record in BANNER_RECORD) and scripts/build-image read it, and nothing
# else writes any of it down. write-record.py writes its JSON (record-json.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/../common/release-tools.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/record-json.cmake)

# The build's row, by the table's own names of its columns.
foreach(column IN LISTS CREDIT_BANNER_COLUMNS)
    build_table_variable("${column}" variable UPPER)
    record_set(--string "build/${column}" "${CREDIT_BANNER_${variable}}")
endforeach()

record_set(--string name "${PROJECT_NAME}")
record_set(--string version "${PROJECT_VERSION}")
record_set(--string description "${PROJECT_DESCRIPTION}")
record_set(--string summary "${CREDIT_BANNER_SUMMARY}")
record_set(--string version_date "${CREDIT_BANNER_VERSION_DATE}")
record_set(--string maintainer "${CREDIT_BANNER_MAINTAINER}")
record_set(--string source_dir "${PROJECT_SOURCE_DIR}")
record_set(--string binary_dir "${PROJECT_BINARY_DIR}")
record_set(--string licence_file "${PROJECT_SOURCE_DIR}/LICENSE")
record_set(--string map_file "${CREDIT_BANNER_MAP_FILE}")
record_set(--string build_inputs "${CREDIT_BANNER_BUILD_INPUTS}")
record_set(--string notices_dir "${CREDIT_BANNER_NOTICES_DIR}")
record_set_list(emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
# The executable and its objects are known only when the build files are generated.
record_set(--generated executable "$<TARGET_FILE:credit-banner>")
record_set(--generated-list objects "$<TARGET_OBJECTS:credit-banner>")

set(tool_names cmake cpack compiler objdump readelf windres)
set(tool_paths "${CMAKE_COMMAND}" "${CMAKE_CPACK_COMMAND}" "${CMAKE_CXX_COMPILER}"
    "${CMAKE_OBJDUMP}" "${CMAKE_READELF}" "${CMAKE_RC_COMPILER}")
foreach(tool path IN ZIP_LISTS tool_names tool_paths)
    record_set(--string "tools/${tool}" "${path}")
endforeach()

if(CREDIT_BANNER_FORMATS)
    record_set(--number release/time "${CREDIT_BANNER_RELEASE_TIME}")
    record_set(--string release/commit "${CREDIT_BANNER_SOURCE_COMMIT}")
    record_set(--string release/label "${CREDIT_BANNER_RELEASE_LABEL}")
    record_set(--string release/configured_source_date_epoch "$ENV{SOURCE_DATE_EPOCH}")
    record_set_list(release/formats ${CREDIT_BANNER_RELEASE_FORMATS})
    record_set_list(release/files ${CREDIT_BANNER_RELEASE_FILES})
    record_set(--string release/archive_folder "${CREDIT_BANNER_ARCHIVE_FOLDER}")
    # The tools that write bytes of its formats, and what each is to the release.
    release_tools_of("${CREDIT_BANNER_RELEASE_FORMATS}" tools roles)
    record_set(--list release/tools)
    set(index 0)
    foreach(tool role IN ZIP_LISTS tools roles)
        record_set(--string "release/tools/${index}/tool" "${tool}")
        record_set(--string "release/tools/${index}/role" "${role}")
        math(EXPR index "${index} + 1")
    endforeach()
else()
    record_set(--null release)
endif()

# Each component's files, in the order they are installed.
get_property(components GLOBAL PROPERTY release_components)
foreach(component IN LISTS components)
    record_set(--list "components/${component}")
    get_property(paths GLOBAL PROPERTY release_paths_${component})
    get_property(modes GLOBAL PROPERTY release_modes_${component})
    get_property(products GLOBAL PROPERTY release_products_${component})
    set(index 0)
    foreach(path mode product IN ZIP_LISTS paths modes products)
        record_set(--string "components/${component}/${index}/path" "${path}")
        record_set(--string "components/${component}/${index}/mode" "${mode}")
        record_set(--string "components/${component}/${index}/source" "${product}")
        math(EXPR index "${index} + 1")
    endforeach()
endforeach()

record_json(record)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/record.json CONTENT "${record}")
# cpack holds the record it reads to the record as configured, which decides the release's
# bytes (its folder, time, description, ...): see cmake/release/record-check.cmake.
if(CREDIT_BANNER_FORMATS)
    file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/record-as-configured.cmake
        CONTENT "set(record_as_configured [=======[${record}]=======])\n")
endif()
