# Stops the notices step with the given message, its arguments joined; the step then
# takes away what it has written so far.
function(stop_notices)
    # By index, not by ARGN, which would split a message at its semicolons.
    set(text "")
    math(EXPR last "${ARGC} - 1")
    foreach(index RANGE ${last})
        string(APPEND text "${ARGV${index}}")
    endforeach()
    message(FATAL_ERROR "${text}")
endfunction()
