# Gathers the values of the build's record, and has write-record.py write them as JSON:
# for write-record.cmake, which says what the record holds.
include_guard(GLOBAL)

set(record_settings "")
# Adds the setting, --string and the like, of the member at the path, its names joined by
# "/", to the value, if any (see write-record.py).
function(record_set option path)
    set(setting "${path}")
    if(ARGC GREATER 2)
        set(setting "${path}=${ARGV2}")
    endif()
    # Kept one argument where it holds a ";".
    string(REPLACE ";" "\\;" setting "${setting}")
    list(APPEND record_settings ${option} "${setting}")
    set(record_settings "${record_settings}" PARENT_SCOPE)
endfunction()

# Sets the member at the path to an array of the strings that follow.
function(record_set_list path)
    record_set(--list "${path}")
    foreach(item IN LISTS ARGN)
        record_set(--append "${path}" "${item}")
    endforeach()
    set(record_settings "${record_settings}" PARENT_SCOPE)
endfunction()

# Sets <result> to the record of the settings gathered, as JSON that file(GENERATE) makes
# the record of; stops, saying why, where write-record.py cannot write it.
function(record_json result)
    # Isolated: no PYTHONPATH or module of the user's writes the record.
    execute_process(COMMAND /usr/bin/python3 -I ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/write-record.py
            ${record_settings}
        OUTPUT_VARIABLE json ERROR_VARIABLE error RESULT_VARIABLE status)
    if(NOT status STREQUAL "0")
        message(FATAL_ERROR "The build's record cannot be written (${status}): ${error}")
    endif()
    set(${result} "${json}" PARENT_SCOPE)
endfunction()
