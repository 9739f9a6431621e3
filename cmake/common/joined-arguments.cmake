# Sets <result> to the arguments of the function it is called in, joined into one text: by
# their index, not by ARGN, which would split a message at its semicolons.
include_guard(GLOBAL)
macro(join_function_arguments result)
    set(${result} "")
    # Named indirectly, so that the macro reads the function's count, not its own.
    set(_joined_count ARGC)
    math(EXPR _joined_last "${${_joined_count}} - 1")
    foreach(_joined_index RANGE ${_joined_last})
        string(APPEND ${result} "${ARGV${_joined_index}}")
    endforeach()
endmacro()
