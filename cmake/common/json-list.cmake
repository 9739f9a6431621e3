# Turns a JSON array into a CMake list.
include_guard(GLOBAL)

# Sets <result> to the items of the array at the given members' path of <json>, a list
# item each; an empty array gives an empty list. The path must name an array.
function(json_array_as_list json result)
    set(items "")
    string(JSON count LENGTH "${json}" ${ARGN})
    if(count GREATER 0)
        math(EXPR last "${count} - 1")
        foreach(index RANGE ${last})
            string(JSON item GET "${json}" ${ARGN} ${index})
            list(APPEND items "${item}")
        endforeach()
    endif()
    set(${result} "${items}" PARENT_SCOPE)
endfunction()
