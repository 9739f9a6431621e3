# Stops the notices step with the given message, its arguments joined, after taking away
# what the step has written so far: a build that fails leaves no notices, SBOM or
# copyright file behind for the next one to take as made. Uses notices_scratch_dir.
function(stop_notices)
    if(DEFINED notices_scratch_dir)
        file(REMOVE_RECURSE "${notices_scratch_dir}")
    endif()
    # By index, not by ARGN, which would split a message at its semicolons.
    set(text "")
    math(EXPR last "${ARGC} - 1")
    foreach(index RANGE ${last})
        string(APPEND text "${ARGV${index}}")
    endforeach()
    message(FATAL_ERROR "${text}\nWithout it the licence notices, SBOM and copyright file of "
        "credit-banner cannot be made, and neither can its build.")
endfunction()
