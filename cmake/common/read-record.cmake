# Reads the build's record, <build folder>/record.json, which the build writes when it is
# configured (see cmake/configure/write-record.cmake): read by the notices step when the
# executable is linked, and by cpack.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/json-list.cmake)

# Sets record_json to the text of the record in the given file, or stops, saying why.
function(read_record file)
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "The build's record ${file} is missing: configure the build again")
    endif()
    file(READ "${file}" json)
    string(JSON type ERROR_VARIABLE error TYPE "${json}")
    if(NOT type STREQUAL "OBJECT")
        message(FATAL_ERROR "The build's record ${file} is not a JSON object: ${error}")
    endif()
    set(record_json "${json}" PARENT_SCOPE)
endfunction()

# Sets <result> to the value at the path that follows (member names and indexes) in the
# record that read_record read: a string or number as it is, an array of strings as a
# CMake list, null as empty. Stops where the record has no such value.
function(record_get result)
    string(JSON type ERROR_VARIABLE error TYPE "${record_json}" ${ARGN})
    if(error)
        list(JOIN ARGN "." path)
        message(FATAL_ERROR "The build's record has no ${path}: ${error}")
    endif()
    if(type STREQUAL "NULL")
        set(value "")
    elseif(type STREQUAL "ARRAY")
        json_array_as_list("${record_json}" value ${ARGN})
    else()
        string(JSON value GET "${record_json}" ${ARGN})
    endif()
    set(${result} "${value}" PARENT_SCOPE)
endfunction()

# Sets <prefix><name>, for each "<name>=<path>" given, to the record's value at the path,
# its member names and indexes joined by "." (release.time, say), as record_get gives it.
function(record_get_each prefix)
    foreach(pair IN LISTS ARGN)
        if(NOT pair MATCHES "^([^=]+)=(.+)$")
            message(FATAL_ERROR "'${pair}' names no value of the record as <name>=<path>")
        endif()
        set(name "${CMAKE_MATCH_1}")
        string(REPLACE "." ";" path "${CMAKE_MATCH_2}")
        record_get(value ${path})
        set(${prefix}${name} "${value}" PARENT_SCOPE)
    endforeach()
endfunction()

# Sets, from the record in the given file, what the release steps know of the build:
# PROJECT_NAME, PROJECT_VERSION, PROJECT_DESCRIPTION, CREDIT_BANNER_SUMMARY, PROJECT_SOURCE_DIR,
# PROJECT_BINARY_DIR, CREDIT_BANNER_BUILD, CREDIT_BANNER_ARCH, CREDIT_BANNER_RPM,
# CREDIT_BANNER_MAINTAINER, CREDIT_BANNER_VERSION_DATE, CREDIT_BANNER_RELEASE_TIME,
# CREDIT_BANNER_SOURCE_COMMIT, CREDIT_BANNER_RELEASE_LABEL, CREDIT_BANNER_NOTICES_DIR,
# release_formats, release_file_names, release_archive_folder, release_components, and for
# each component its files as three lists of one item a file, in the record's order:
# release_paths_<component>, their paths in its tree, release_modes_<component>, their
# modes (755 or 644), and release_sources_<component>, the build's files they are.
macro(load_release_record file)
    read_record("${file}")
    record_get_each(""
        PROJECT_NAME=name PROJECT_VERSION=version PROJECT_DESCRIPTION=description
        CREDIT_BANNER_SUMMARY=summary
        PROJECT_SOURCE_DIR=source_dir PROJECT_BINARY_DIR=binary_dir
        CREDIT_BANNER_BUILD=build.build CREDIT_BANNER_ARCH=build.arch
        CREDIT_BANNER_RPM=build.rpm CREDIT_BANNER_MAINTAINER=maintainer
        CREDIT_BANNER_VERSION_DATE=version_date CREDIT_BANNER_RELEASE_TIME=release.time
        CREDIT_BANNER_SOURCE_COMMIT=release.commit CREDIT_BANNER_RELEASE_LABEL=release.label
        release_formats=release.formats release_file_names=release.files
        release_archive_folder=release.archive_folder CREDIT_BANNER_NOTICES_DIR=notices_dir)
    string(JSON _record_count LENGTH "${record_json}" components)
    set(release_components "")
    math(EXPR _record_last "${_record_count} - 1")
    foreach(_record_index RANGE ${_record_last})
        string(JSON _record_component MEMBER "${record_json}" components ${_record_index})
        list(APPEND release_components ${_record_component})
        foreach(_record_field IN ITEMS path mode source)
            set(release_${_record_field}s_${_record_component} "")
        endforeach()
        string(JSON _record_files LENGTH "${record_json}" components ${_record_component})
        math(EXPR _record_last_file "${_record_files} - 1")
        foreach(_record_file RANGE ${_record_last_file})
            foreach(_record_field IN ITEMS path mode source)
                record_get(_record_value components ${_record_component} ${_record_file}
                    ${_record_field})
                list(APPEND release_${_record_field}s_${_record_component} "${_record_value}")
            endforeach()
        endforeach()
    endforeach()
endmacro()
