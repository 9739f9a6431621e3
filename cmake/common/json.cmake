# JSON, as the build's record and the SBOM are written in it.
include_guard(GLOBAL)

# Sets <result> to the value as a JSON string.
function(json_string value result)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(REPLACE "\n" "\\n" value "${value}")
    string(REPLACE "\r" "\\r" value "${value}")
    string(REPLACE "\t" "\\t" value "${value}")
    set(${result} "\"${value}\"" PARENT_SCOPE)
endfunction()

# Sets <result> to a JSON array of the given strings.
function(json_array result)
    set(array "[]")
    set(index 0)
    foreach(value IN LISTS ARGN)
        json_string("${value}" value)
        string(JSON array SET "${array}" ${index} "${value}")
        math(EXPR index "${index} + 1")
    endforeach()
    set(${result} "${array}" PARENT_SCOPE)
endfunction()
