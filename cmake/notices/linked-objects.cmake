# Reads which objects the linker took into the executable, from its map, and which source
# file each one was compiled from, where the object names it.

# Sets <result> to the objects the linker took in besides the build's own (the objects of
# the executable's sources, which the record names, whole or as members of the archive
# CMake makes of them in the build folder): each object file it loaded whole, as its
# path, and each archive member, as "<archive>(<member>)". Paths are as the linker found
# them, from the folder it ran in, where the map is, and so are relative ones. An input
# that is not there stops the step: nothing the map names goes unaccounted for.
function(linked_objects map_file build_dir own_objects result)
    if(NOT EXISTS "${map_file}")
        stop_notices("The linker's map ${map_file} is missing: the executable was linked "
            "without it")
    endif()
    cmake_path(GET map_file PARENT_PATH link_dir)
    file(REAL_PATH "${build_dir}" build_dir)
    set(own_files "")
    set(own_names "")
    foreach(object IN LISTS own_objects)
        file(REAL_PATH "${object}" object)
        list(APPEND own_files "${object}")
        cmake_path(GET object FILENAME name)
        list(APPEND own_names "${name}")
    endforeach()
    file(STRINGS "${map_file}" lines)
    set(objects "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^LOAD (.+)$")
            set(file "${CMAKE_MATCH_1}")
            set(member "")
            # What the linker makes itself (ARM's and POWER's branch stubs, a Windows
            # executable's import tables) is no input; an archive that is loaded gives
            # only the members listed apart.
            if(file MATCHES "^(linker stubs|dll stuff)$" OR file MATCHES "\\.a$")
                continue()
            endif()
        elseif(line MATCHES "^([^ \t(]+\\.a)\\(([^()]+)\\)")
            # A member the linker took from an archive, at the start of a line of its own,
            # as the map lists them first (an archive's path with a blank in it is not
            # read). The map's headings are in the linker's language, and are not read.
            set(file "${CMAKE_MATCH_1}")
            set(member "${CMAKE_MATCH_2}")
        else()
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY "${link_dir}")
        if(NOT EXISTS "${file}")
            stop_notices("The linker's map ${map_file} names ${file} as an input of "
                "credit-banner, which is not there")
        endif()
        file(REAL_PATH "${file}" file)
        if(member STREQUAL "")
            if(file IN_LIST own_files)
                continue()
            endif()
            list(APPEND objects "${file}")
        else()
            cmake_path(IS_PREFIX build_dir "${file}" NORMALIZE in_build)
            if(in_build AND member IN_LIST own_names)
                continue()
            endif()
            list(APPEND objects "${file}(${member})")
        endif()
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
