# Reads which objects the linker took into the executable, from its map, and which source
# file each one was compiled from, where the object names it.

# Sets <result> to the objects the linker took from outside the build folder: each object
# file it loaded whole, as its path, and each archive member, as "<archive>(<member>)".
function(linked_objects map_file build_dir result)
    if(NOT EXISTS "${map_file}")
        stop_notices("The linker's map ${map_file} is missing: the executable was linked "
            "without it")
    endif()
    file(STRINGS "${map_file}" lines REGEX "^(LOAD /|/[^ ]+\\.a\\()")
    set(objects "")
    foreach(line IN LISTS lines)
        # An archive that is loaded gives only the members listed apart.
        if(line MATCHES "^LOAD .*\\.a$")
            continue()
        endif()
        string(REGEX REPLACE "^LOAD |\\).*" "" object "${line}")
        string(REGEX REPLACE "\\(.*" "" file "${object}")
        cmake_path(NORMAL_PATH file)
        cmake_path(IS_PREFIX build_dir "${file}" NORMALIZE in_build)
        if(in_build)
            continue()
        endif()
        if(object MATCHES "\\((.*)$")
            set(object "${file}(${CMAKE_MATCH_1})")
        else()
            set(object "${file}")
        endif()
        list(APPEND objects "${object}")
    endforeach()
    list(REMOVE_DUPLICATES objects)
    if(NOT objects)
        stop_notices("The linker's map ${map_file} names no object from the toolchain")
    endif()
    set(${result} "${objects}" PARENT_SCOPE)
endfunction()

# Sets source_of_<object> to the source file that each object of the file (an object file,
# or every member of an archive) was compiled from, as its debugging information names it,
# relative to the top of its source tree; objects without it are left unset.
function(read_object_sources objdump file)
    execute_process(COMMAND "${objdump}" --dwarf=info --dwarf-depth=1 "${file}"
        RESULT_VARIABLE status OUTPUT_VARIABLE dump ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        stop_notices("${objdump} cannot read ${file} (status ${status}): ${errors}")
    endif()
    string(REGEX MATCHALL "[^\n]*(file format|DW_TAG_compile_unit|DW_AT_name)[^\n]*" lines "${dump}")
    set(object "")
    set(in_unit FALSE)
    foreach(line IN LISTS lines)
        if(line MATCHES "^(.*):[ \t]+file format ")
            # A member is named alone, an object file by the path objdump was given.
            set(object "${CMAKE_MATCH_1}")
            if(NOT object STREQUAL file)
                set(object "${file}(${object})")
            endif()
            set(in_unit FALSE)
        elseif(line MATCHES "DW_TAG_compile_unit")
            set(in_unit TRUE)
        elseif(in_unit AND line MATCHES "DW_AT_name[^:]*:( \\([^)]*\\):)? (.+)$")
            string(REGEX REPLACE "^\\./" "" source "${CMAKE_MATCH_2}")
            set(source_of_${object} "${source}" PARENT_SCOPE)
            set(in_unit FALSE)
        endif()
    endforeach()
endfunction()
