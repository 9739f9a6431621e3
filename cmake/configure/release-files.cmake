# The files the program is installed and released as. Each rule installs one of the
# build's own files into one component, in that component's layout, and records it, so
# that the packaging step can check every release file against the file the build made:
#   program  what `cmake --install` installs, and each archive holds
#   deb, rpm the trees of the Debian and RPM packages, rooted at /; installed only on
#            request (cmake --install --component deb)
include_guard(GLOBAL)

# Installs the build's file <product> as <destination>/<name> (the product's own name when
# no name is given) with the given mode, 755 or 644, into the component.
function(release_file component mode destination product)
    set(name "${ARGV4}")
    if(product STREQUAL "$<TARGET_FILE:credit-banner>")
        set(name "$<TARGET_FILE_NAME:credit-banner>")
    elseif(name STREQUAL "")
        cmake_path(GET product FILENAME name)
    endif()
    set(options COMPONENT ${component})
    if(NOT component STREQUAL "program")
        list(APPEND options EXCLUDE_FROM_ALL)
    endif()
    if(product STREQUAL "$<TARGET_FILE:credit-banner>")
        install(TARGETS credit-banner RUNTIME DESTINATION ${destination} ${options})
    elseif(mode STREQUAL "755")
        install(PROGRAMS ${product} DESTINATION ${destination} RENAME ${name} ${options})
    else()
        install(FILES ${product} DESTINATION ${destination} RENAME ${name} ${options})
    endif()
    if(destination STREQUAL ".")
        set(path ${name})
    else()
        set(path ${destination}/${name})
    endif()
    # Three lists of one item a file: where it goes, its mode and the build's file it is.
    set_property(GLOBAL APPEND PROPERTY release_paths_${component} "${path}")
    set_property(GLOBAL APPEND PROPERTY release_modes_${component} "${mode}")
    set_property(GLOBAL APPEND PROPERTY release_products_${component} "${product}")
    get_property(components GLOBAL PROPERTY release_components)
    if(NOT component IN_LIST components)
        set_property(GLOBAL APPEND PROPERTY release_components ${component})
    endif()
endfunction()

# Makes <file>.gz from the build's file, as Debian and RPM packages carry manual pages and
# changelogs: compressed by gzip at its best, without the name and time it would record.
function(compressed_product file)
    find_program(GZIP_EXECUTABLE gzip)
    if(NOT GZIP_EXECUTABLE)
        build_table_tool_package(gzip package)
        message(FATAL_ERROR "gzip is not installed; it compresses ${file} for the packages. "
            "Install it with: sudo apt-get install ${package}")
    endif()
    cmake_path(GET file FILENAME name)
    add_custom_command(OUTPUT ${file}.gz
        COMMAND ${GZIP_EXECUTABLE} --best --no-name --keep --force ${file}
        DEPENDS ${file}
        VERBATIM)
    add_custom_target(compress-${name} ALL DEPENDS ${file}.gz)
endfunction()
