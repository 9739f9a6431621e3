# Checks, before any release file is made, that the build's record describes the build of
# builds.table, and that the staged executable is for that build's machine: the record's
# row is the table's row, cell for cell, and the executable's class, byte order and machine
# are the row's, as the host's readelf reads them (for a Windows executable, objdump, which
# names its PE magic and architecture). A record edited to name another machine, around
# this executable, stops the release. Included by make-release.cmake, after steps.cmake.

build_table_find(builds build "${CREDIT_BANNER_BUILD}" index)
if(index EQUAL -1)
    stop_release("The build's record names the build '${CREDIT_BANNER_BUILD}', which "
        "${CREDIT_BANNER_BUILD_TABLE} does not have")
endif()
build_table_row(builds ${index} row_ UPPER)
foreach(column IN LISTS row_columns)
    build_table_variable("${column}" variable UPPER)
    record_get(recorded build "${column}")
    if(NOT recorded STREQUAL row_${variable})
        stop_release("The build's record gives ${CREDIT_BANNER_BUILD} the ${column} '${recorded}', "
            "but ${CREDIT_BANNER_BUILD_TABLE} says '${row_${variable}}': configure the build again")
    endif()
endforeach()

# The executable is the program's one file of mode 755.
set(executable "")
foreach(path mode IN ZIP_LISTS release_paths_program release_modes_program)
    if(mode STREQUAL "755")
        set(executable "${CPACK_TEMPORARY_DIRECTORY}/program/${path}")
    endif()
endforeach()
# What a reader cannot read is for no machine at all.
set(class "")
set(order "")
set(machine "")
if(row_KIND STREQUAL "windows")
    find_release_tool(objdump objdump)
    set(reader "${objdump}" --file-headers --private-headers)
else()
    find_release_tool(readelf readelf)
    set(reader "${readelf}" --file-header)
endif()
execute_process(COMMAND ${reader} "${executable}" OUTPUT_VARIABLE header ERROR_VARIABLE header)
if(row_KIND STREQUAL "windows")
    if(header MATCHES "\nMagic[ \t]+[0-9a-f]+[ \t]+\\(([^)]*)\\)")
        set(class "${CMAKE_MATCH_1}")
        # The PE format is little-endian, whatever the machine.
        set(order little)
    endif()
    if(header MATCHES "\narchitecture: ([^,\n]*)")
        set(machine "${CMAKE_MATCH_1}")
    endif()
else()
    if(header MATCHES "\n +Class: +([^\n]*)")
        set(class "${CMAKE_MATCH_1}")
    endif()
    if(header MATCHES "\n +Data: +2's complement, ([a-z]+) endian")
        set(order "${CMAKE_MATCH_1}")
    endif()
    if(header MATCHES "\n +Machine: +([^\n]*)")
        set(machine "${CMAKE_MATCH_1}")
    endif()
endif()
if(NOT "${class}|${order}|${machine}" STREQUAL "${row_CLASS}|${row_ORDER}|${row_ELF_MACHINE}")
    list(GET reader 0 tool)
    stop_release("The executable ${executable} is not for ${row_CLASS}, ${row_ORDER} endian, "
        "${row_ELF_MACHINE}, as the row of ${CREDIT_BANNER_BUILD} in ${CREDIT_BANNER_BUILD_TABLE} "
        "says: ${tool} reads '${class}', '${order}' endian, '${machine}':\n${header}")
endif()
