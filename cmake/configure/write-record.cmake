# Writes build/<build>/record.json, the one record of the build, when it is configured:
# its row of builds.table, its version and date, and for a released build the release's
# time, commit and label, formats, files and the tools that write them; each component's
# files, with their modes and the build's files they are; where the build keeps its
# executable, objects, linker map and notices; and the tools it was configured with. The notices step, the packaging step,
# the tests (CTest names the record in BANNER_RECORD) and scripts/build-image read it,
# and nothing else writes any of it down.
include(${CMAKE_CURRENT_LIST_DIR}/../common/json.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../common/release-tools.cmake)

set(record "{}")
# Sets the member at the path that follows to the value, a JSON string unless told RAW.
function(record_set)
    cmake_parse_arguments(PARSE_ARGV 0 arg RAW "" "")
    list(POP_BACK arg_UNPARSED_ARGUMENTS value)
    if(NOT arg_RAW)
        json_string("${value}" value)
    endif()
    string(JSON record SET "${record}" ${arg_UNPARSED_ARGUMENTS} "${value}")
    set(record "${record}" PARENT_SCOPE)
endfunction()

# The build's row, by the table's own names of its columns.
record_set(build RAW "{}")
foreach(column IN LISTS CREDIT_BANNER_COLUMNS)
    build_table_variable("${column}" variable UPPER)
    record_set(build "${column}" "${CREDIT_BANNER_${variable}}")
endforeach()

record_set(name "${PROJECT_NAME}")
record_set(version "${PROJECT_VERSION}")
record_set(description "${PROJECT_DESCRIPTION}")
record_set(summary "${CREDIT_BANNER_SUMMARY}")
record_set(version_date "${CREDIT_BANNER_VERSION_DATE}")
record_set(maintainer "${CREDIT_BANNER_MAINTAINER}")
record_set(source_dir "${PROJECT_SOURCE_DIR}")
record_set(binary_dir "${PROJECT_BINARY_DIR}")
record_set(licence_file "${PROJECT_SOURCE_DIR}/LICENSE")
record_set(executable "$<TARGET_FILE:credit-banner>")
record_set(map_file "${CREDIT_BANNER_MAP_FILE}")
record_set(notices_dir "${CREDIT_BANNER_NOTICES_DIR}")
json_array(emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
record_set(emulator RAW "${emulator}")
# The objects are known only when the build files are generated: a placeholder stands for
# them in the JSON until then.
record_set(objects "@objects@")

record_set(tools RAW "{}")
set(tool_names cmake cpack compiler objdump readelf windres)
set(tool_paths "${CMAKE_COMMAND}" "${CMAKE_CPACK_COMMAND}" "${CMAKE_CXX_COMPILER}"
    "${CMAKE_OBJDUMP}" "${CMAKE_READELF}" "${CMAKE_RC_COMPILER}")
foreach(tool path IN ZIP_LISTS tool_names tool_paths)
    record_set(tools ${tool} "${path}")
endforeach()

if(CREDIT_BANNER_FORMATS)
    record_set(release RAW "{}")
    record_set(release time RAW "${CREDIT_BANNER_RELEASE_TIME}")
    record_set(release commit "${CREDIT_BANNER_SOURCE_COMMIT}")
    record_set(release label "${CREDIT_BANNER_RELEASE_LABEL}")
    record_set(release configured_source_date_epoch "$ENV{SOURCE_DATE_EPOCH}")
    json_array(formats ${CREDIT_BANNER_RELEASE_FORMATS})
    record_set(release formats RAW "${formats}")
    json_array(files ${CREDIT_BANNER_RELEASE_FILES})
    record_set(release files RAW "${files}")
    record_set(release archive_folder "${CREDIT_BANNER_ARCHIVE_FOLDER}")
    # The tools that write bytes of its formats, and what each is to the release.
    release_tools_of("${CREDIT_BANNER_RELEASE_FORMATS}" release_tools)
    record_set(release tools RAW "[]")
    set(index 0)
    foreach(tool_role IN LISTS release_tools)
        string(REPLACE "|" ";" tool_role "${tool_role}")
        list(GET tool_role 0 tool)
        list(GET tool_role 1 role)
        record_set(release tools ${index} RAW "{}")
        record_set(release tools ${index} tool "${tool}")
        record_set(release tools ${index} role "${role}")
        math(EXPR index "${index} + 1")
    endforeach()
else()
    record_set(release RAW null)
endif()

# Each component's files, in the order they are installed.
record_set(components RAW "{}")
get_property(components GLOBAL PROPERTY release_components)
foreach(component IN LISTS components)
    record_set(components ${component} RAW "[]")
    get_property(files GLOBAL PROPERTY release_files_${component})
    set(index 0)
    foreach(file IN LISTS files)
        string(REPLACE "|" ";" fields "${file}")
        list(GET fields 0 path)
        list(GET fields 1 mode)
        list(GET fields 2 source)
        record_set(components ${component} ${index} RAW "{}")
        record_set(components ${component} ${index} path "${path}")
        record_set(components ${component} ${index} mode "${mode}")
        record_set(components ${component} ${index} source "${source}")
        math(EXPR index "${index} + 1")
    endforeach()
endforeach()

string(REPLACE "\"@objects@\"" "[\"$<JOIN:$<TARGET_OBJECTS:credit-banner>,\"$<COMMA> \">\"]"
    record "${record}")
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/record.json CONTENT "${record}\n")
# cpack holds the record it reads to the record as configured, which decides the release's
# bytes (its folder, time, description, ...): see cmake/release/record-check.cmake.
if(CREDIT_BANNER_FORMATS)
    file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/record-as-configured.cmake
        CONTENT "set(record_as_configured [=======[${record}\n]=======])\n")
endif()
