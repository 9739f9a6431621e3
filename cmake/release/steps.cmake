# Shared by the steps that make and check the release files (see make-release.cmake).
# They work in ${release_work}, where every file they make stands until the last check
# has passed, and in ${release_scratch}, where a tool must work elsewhere.
include(${CMAKE_CURRENT_LIST_DIR}/../common/build-table.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../common/time.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../common/joined-arguments.cmake)

# Stops cpack with the given message, its arguments joined, and takes every file made so
# far away first, so that no release file and no checksum is left to pass for a good one.
function(stop_release)
    foreach(folder IN ITEMS "${release_work}" "${release_scratch}")
        if(NOT folder STREQUAL "")
            file(REMOVE_RECURSE "${folder}")
        endif()
    endforeach()
    join_function_arguments(text)
    message(FATAL_ERROR "${text}\nNo release file was made.")
endfunction()

# Sets <variable> to the path of the command, found on PATH and nowhere else, or stops,
# naming it and its Debian package; stops too unless it is what that package installed
# (see tools.cmake). (find_program would take a value given to cpack.)
function(find_release_tool variable command)
    unset(${variable})
    find_program(${variable} ${command} NO_CACHE NO_DEFAULT_PATH PATHS ENV PATH)
    if(NOT ${variable})
        build_table_tool_package(${command} package)
        stop_release("${command} is not on PATH; the release of ${CREDIT_BANNER_BUILD} needs "
            "it. Install it with: sudo apt-get install ${package}")
    endif()
    check_tool_package(${command} "${${variable}}")
    set(${variable} "${${variable}}" PARENT_SCOPE)
endfunction()

# Runs the commands of one step (execute_process arguments); stops, naming the step and
# saying what the tools said, when any of them fails. OUTPUT_VARIABLE and the like may be
# given, but not ERROR_VARIABLE or RESULTS_VARIABLE.
function(run_release_step step)
    execute_process(${ARGN} RESULTS_VARIABLE statuses ERROR_VARIABLE errors
        OUTPUT_VARIABLE output)
    foreach(status IN LISTS statuses)
        if(NOT status STREQUAL "0")
            list(JOIN statuses ", " statuses)
            stop_release("${step} failed (${statuses}):\n${errors}")
        endif()
    endforeach()
    set(step_output "${output}" PARENT_SCOPE)
endfunction()

# Stops unless each file of every component stands at a path inside the staged tree:
# relative, without an empty, "." or ".." part.
function(check_component_paths)
    foreach(component IN LISTS release_components)
        foreach(path IN LISTS release_paths_${component})
            if(NOT path MATCHES "^[^/]+(/[^/]+)*$" OR path MATCHES "(^|/)[.][.]?(/|$)")
                stop_release("The build's record puts a file of the ${component} component at "
                    "'${path}', which is not a path inside the staged tree: configure the "
                    "build again")
            endif()
        endforeach()
    endforeach()
endfunction()

# Sets <paths> and <modes> to the entries the given component holds, as a release file
# lists them, in two lists of one item an entry, sorted by path: each path with the given
# prefix, a folder's ending in "/", and its type and mode as `ls -l` writes them. They are
# each file of the build's record, and the folders that hold them, rwxr-xr-x.
function(component_entries component prefix paths modes)
    set(files "")
    set(folders "")
    foreach(path IN LISTS release_paths_${component})
        list(APPEND files "${prefix}${path}")
        cmake_path(GET path PARENT_PATH folder)
        while(NOT folder STREQUAL "")
            list(APPEND folders "${prefix}${folder}/")
            cmake_path(GET folder PARENT_PATH folder)
        endwhile()
    endforeach()
    set(sorted ${files} ${folders})
    list(REMOVE_DUPLICATES sorted)
    list(SORT sorted)
    set(sorted_modes "")
    foreach(path IN LISTS sorted)
        list(FIND files "${path}" index)
        if(index EQUAL -1)
            list(APPEND sorted_modes drwxr-xr-x)
        else()
            list(GET release_modes_${component} ${index} mode)
            if(mode STREQUAL "755")
                list(APPEND sorted_modes -rwxr-xr-x)
            else()
                list(APPEND sorted_modes -rw-r--r--)
            endif()
        endif()
    endforeach()
    set(${paths} "${sorted}" PARENT_SCOPE)
    set(${modes} "${sorted_modes}" PARENT_SCOPE)
endfunction()

# Sets <result> to "<path> <type and mode> <suffix>" for each entry of the two lists, as
# they are shown when two listings differ, and as read-back.py prints them. The suffix says
# what else each entry must show: its owner and time, say.
function(entry_lines paths modes suffix result)
    set(lines "")
    foreach(path mode IN ZIP_LISTS paths modes)
        string(STRIP "${path} ${mode} ${suffix}" line)
        list(APPEND lines "${line}")
    endforeach()
    set(${result} "${lines}" PARENT_SCOPE)
endfunction()

# Stops unless the two lists of entries are the same, saying what each holds.
function(compare_entries what actual expected)
    list(SORT actual)
    list(SORT expected)
    if(NOT actual STREQUAL expected)
        string(REPLACE ";" "\n  " actual "${actual}")
        string(REPLACE ";" "\n  " expected "${expected}")
        stop_release("${what} does not hold what this build releases.\n"
            "Expected:\n  ${expected}\nFound:\n  ${actual}")
    endif()
endfunction()

# Checks that the folder holds exactly the files of the component, as regular files and
# folders only, each the same to the byte as the file the build made.
function(compare_tree what folder component)
    if(NOT IS_DIRECTORY "${folder}")
        stop_release("${what} is not there")
    endif()
    string(REGEX REPLACE "([][*?])" "[\\1]" pattern "${folder}")
    file(GLOB_RECURSE found LIST_DIRECTORIES true RELATIVE "${folder}" "${pattern}/*")
    set(paths "")
    foreach(entry IN LISTS found)
        if(IS_SYMLINK "${folder}/${entry}")
            stop_release("${what} holds a symbolic link, ${entry}: a release holds copies of "
                "the files only")
        elseif(IS_DIRECTORY "${folder}/${entry}")
            list(APPEND paths "${entry}/")
        else()
            list(APPEND paths "${entry}")
        endif()
    endforeach()
    list(SORT paths)
    component_entries(${component} "" expected modes)
    compare_entries("${what}" "${paths}" "${expected}")
    foreach(path product IN ZIP_LISTS release_paths_${component} release_sources_${component})
        # CMake's own hashing: no command that a setting given to cpack could replace.
        file(SHA256 "${product}" expected)
        file(SHA256 "${folder}/${path}" found)
        if(NOT found STREQUAL expected)
            stop_release("${what}: ${path} is not ${product}, the file the build made")
        endif()
    endforeach()
endfunction()

# Gives the entries of a staged tree of the component the modes the release gives them,
# rwxr-xr-x for the executable and folders, rw-r--r-- for the rest, and dates them, and the
# tree's own folder, the release time. Their bytes stay as they were checked.
function(set_modes_and_times tree component)
    find_release_tool(touch touch)
    component_entries(${component} "" paths modes)
    set(dated "${tree}")
    foreach(path mode IN ZIP_LISTS paths modes)
        list(APPEND dated "${tree}/${path}")
        if(mode STREQUAL "-rw-r--r--")
            file(CHMOD "${tree}/${path}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
        else()
            file(CHMOD "${tree}/${path}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
        endif()
    endforeach()
    file(CHMOD "${tree}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
        GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    run_release_step("Dating the staged ${component} tree with ${touch}"
        COMMAND "${touch}" --no-dereference --date=@${CREDIT_BANNER_RELEASE_TIME} -- ${dated})
endfunction()

# Sets <result> to the release time as a zip keeps it: a zip's times are counted in steps
# of two seconds, and zip rounds up.
function(zip_release_time result)
    math(EXPR time "(${CREDIT_BANNER_RELEASE_TIME} + 1) / 2 * 2")
    set(${result} ${time} PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/tools.cmake)
