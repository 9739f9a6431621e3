# Stops the notices step with the given message, its arguments joined; the step then
# takes away what it has written so far.
include(${CMAKE_CURRENT_LIST_DIR}/../common/joined-arguments.cmake)
function(stop_notices)
    join_function_arguments(text)
    message(FATAL_ERROR "${text}")
endfunction()
