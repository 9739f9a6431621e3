# Shared by the steps cpack runs on each archive it has made.

# Stops cpack with the given message, its arguments joined, and takes the archive it has
# made and the check's unpacked copy away first, so that it neither copies a wrong archive
# out nor writes a checksum that verifies one.
function(stop_packaging)
    file(REMOVE ${CPACK_PACKAGE_FILES})
    file(REMOVE_RECURSE "${CPACK_TOPLEVEL_DIRECTORY}/unpacked")
    # By index, not by ARGN, which would split a message at its semicolons.
    set(text "")
    math(EXPR last "${ARGC} - 1")
    foreach(index RANGE ${last})
        string(APPEND text "${ARGV${index}}")
    endforeach()
    message(FATAL_ERROR "${text}\nNo archive was made.")
endfunction()

# The path, escaped for a glob expression, so that brackets and the like in it match
# themselves.
function(glob_escape path result)
    string(REGEX REPLACE "([][*?])" "[\\1]" escaped "${path}")
    set(${result} "${escaped}" PARENT_SCOPE)
endfunction()

# Finds a tool the packaging needs on PATH, and nowhere else, or stops, naming it and
# its Debian package.
function(find_packaging_tool variable tool package)
    find_program(${variable} ${tool} NO_CACHE NO_DEFAULT_PATH PATHS ENV PATH)
    if(NOT ${variable})
        stop_packaging("${tool} is not on PATH; it is needed to make "
            "${CPACK_CREDIT_BANNER_ARCHIVE}. Install it with: sudo apt-get install ${package}")
    endif()
    set(${variable} "${${variable}}" PARENT_SCOPE)
endfunction()
