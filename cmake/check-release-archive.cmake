# Run by cpack on the normalized archive, before the checksum: unpacks it and checks
# that it holds exactly the staged files, with the same bytes, as regular files and
# folders only, in name order and dated SOURCE_DATE_EPOCH. An archive that fails is taken
# away, and cpack stops.
include(${CMAKE_CURRENT_LIST_DIR}/packaging-step-helpers.cmake)

# Lists the entries below a folder, relative to it; fails on anything but regular files
# and folders.
function(list_entries folder what result)
    glob_escape("${folder}" pattern)
    file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${folder}" "${pattern}/*")
    list(SORT entries)
    foreach(entry IN LISTS entries)
        if(IS_SYMLINK "${folder}/${entry}")
            stop_packaging("${what} holds a symbolic link, ${entry}: a release archive holds "
                "copies of the files only")
        endif()
    endforeach()
    set(${result} "${entries}" PARENT_SCOPE)
endfunction()

set(archive "${CPACK_PACKAGE_FILES}")
# An earlier step that failed has said why, and taken the archive away.
if(NOT EXISTS "${archive}")
    return()
endif()
set(staged "${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}")
set(unpacked "${CPACK_TOPLEVEL_DIRECTORY}/unpacked")
file(REMOVE_RECURSE "${unpacked}")
file(MAKE_DIRECTORY "${unpacked}")
# cmake -E tar is given paths relative to the folder it runs in: in the C locale it
# cannot open an archive whose full path holds a letter that is not ASCII.
file(RELATIVE_PATH archive_from_unpacked "${unpacked}" "${archive}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${archive_from_unpacked}"
    WORKING_DIRECTORY "${unpacked}"
    RESULT_VARIABLE status
    ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    stop_packaging("${CPACK_CREDIT_BANNER_ARCHIVE} as made cannot be unpacked: ${errors}")
endif()

list_entries("${staged}" "The staged tree" staged_entries)
if(staged_entries STREQUAL "")
    stop_packaging("Nothing was staged for ${CPACK_CREDIT_BANNER_ARCHIVE}")
endif()
list(TRANSFORM staged_entries PREPEND "${CPACK_PACKAGE_FILE_NAME}/" OUTPUT_VARIABLE expected_entries)
list(PREPEND expected_entries "${CPACK_PACKAGE_FILE_NAME}")
list(SORT expected_entries)
list_entries("${unpacked}" "${CPACK_CREDIT_BANNER_ARCHIVE}" archive_entries)
if(NOT archive_entries STREQUAL expected_entries)
    string(REPLACE ";" "\n  " expected_list "${expected_entries}")
    string(REPLACE ";" "\n  " archive_list "${archive_entries}")
    stop_packaging("${CPACK_CREDIT_BANNER_ARCHIVE} does not hold the staged files.\n"
        "Staged:\n  ${expected_list}\nIn the archive:\n  ${archive_list}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tf "${archive_from_unpacked}"
    WORKING_DIRECTORY "${unpacked}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE listed OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0 OR listed STREQUAL "")
    stop_packaging("${CPACK_CREDIT_BANNER_ARCHIVE} as made cannot be listed")
endif()
string(REGEX REPLACE "/(\n|$)" "\\1" listed "${listed}")
string(REPLACE "\n" ";" listed "${listed}")
set(sorted "${listed}")
list(SORT sorted)
if(NOT listed STREQUAL sorted)
    list(JOIN listed ", " listed)
    stop_packaging("${CPACK_CREDIT_BANNER_ARCHIVE} was not normalized: its entries are not "
        "in name order: ${listed}")
endif()
# strip-nondeterminism dates no zip entry before 1980-01-01 12:01:00 UTC, so that its DOS
# date is in 1980 in every time zone.
set(release_time $ENV{SOURCE_DATE_EPOCH})
if(CPACK_GENERATOR STREQUAL "ZIP" AND release_time LESS 315576060)
    set(release_time 315576060)
endif()
foreach(entry IN LISTS archive_entries)
    file(TIMESTAMP "${unpacked}/${entry}" time "%s" UTC)
    if(NOT time STREQUAL release_time)
        stop_packaging("${CPACK_CREDIT_BANNER_ARCHIVE} was not normalized: ${entry} is dated "
            "${time}, not ${release_time} (SOURCE_DATE_EPOCH: $ENV{SOURCE_DATE_EPOCH})")
    endif()
endforeach()
foreach(entry IN LISTS staged_entries)
    set(original "${staged}/${entry}")
    set(copy "${unpacked}/${CPACK_PACKAGE_FILE_NAME}/${entry}")
    if(IS_DIRECTORY "${original}" AND IS_DIRECTORY "${copy}")
        continue()
    endif()
    if(IS_DIRECTORY "${original}" OR IS_DIRECTORY "${copy}")
        stop_packaging("${entry} in ${CPACK_CREDIT_BANNER_ARCHIVE} is not what was staged")
    endif()
    file(SHA256 "${original}" original_hash)
    file(SHA256 "${copy}" copy_hash)
    if(NOT original_hash STREQUAL copy_hash)
        stop_packaging("${entry} in ${CPACK_CREDIT_BANNER_ARCHIVE} differs from the staged file")
    endif()
endforeach()
file(REMOVE_RECURSE "${unpacked}")
