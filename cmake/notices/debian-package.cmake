# Finds the Debian package that installed a file, with dpkg-query, and checks each field
# it prints before anything is made of it.

include(${CMAKE_CURRENT_LIST_DIR}/../common/build-table.cmake)
find_program(notices_dpkg_query dpkg-query NO_CACHE NO_DEFAULT_PATH PATHS ENV PATH)
if(NOT notices_dpkg_query)
    build_table_tool_package(dpkg-query package)
    stop_notices("dpkg-query is not on PATH: the notices are taken from the Debian packages "
        "of the toolchain, on a Debian system (Debian package: ${package})")
endif()

# What each field must look like, after Debian policy: a package's name, a version
# (epoch, upstream version, Debian revision) and an architecture.
set(debian_name_pattern "^[a-z0-9][a-z0-9+.-]+$")
set(debian_version_pattern "^([0-9]+:)?[0-9][A-Za-z0-9.+~-]*$")
set(debian_architecture_pattern "^[a-z0-9][a-z0-9-]*$")

# Stops, naming the package, unless the value of its field matches the pattern.
function(check_debian_field package field value pattern)
    if(NOT value MATCHES "${pattern}")
        stop_notices("dpkg-query gives the package ${package} the ${field} '${value}', which "
            "is empty or malformed")
    endif()
endfunction()

# Sets <prefix>_package (the name dpkg gives it, with an architecture where several may be
# installed), _name, _version, _arch and _source to the Debian package that holds the
# file, or stops, naming the file or the package and what is wrong.
function(debian_package_of file prefix)
    file(REAL_PATH "${file}" real_file)
    execute_process(COMMAND "${notices_dpkg_query}" --search "${real_file}"
        RESULT_VARIABLE status OUTPUT_VARIABLE found ERROR_VARIABLE errors)
    # One line "<package>: <file>" for the package that installed it; diversions aside.
    string(REGEX MATCHALL "(^|\n)[^\n]*: [^\n]*" lines "${found}")
    set(holders "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^\n" "" line "${line}")
        if(line MATCHES "^diversion by ")
            continue()
        endif()
        string(FIND "${line}" ": " separator)
        string(SUBSTRING "${line}" 0 ${separator} holder)
        math(EXPR start "${separator} + 2")
        string(SUBSTRING "${line}" ${start} -1 path)
        if(path STREQUAL real_file)
            list(APPEND holders "${holder}")
        endif()
    endforeach()
    list(LENGTH holders count)
    if(NOT status EQUAL 0 OR NOT count EQUAL 1)
        stop_notices("No Debian package holds ${real_file}, as dpkg-query says (status "
            "${status}): ${found}${errors}")
    endif()
    if(NOT holders MATCHES "^([a-z0-9][a-z0-9+.-]+)(:[a-z0-9][a-z0-9-]*)?$")
        stop_notices("dpkg-query names '${holders}' as the package that holds ${real_file}, "
            "which is not the name of a Debian package")
    endif()
    set(package "${holders}")
    set(name "${CMAKE_MATCH_1}")

    execute_process(
        COMMAND "${notices_dpkg_query}" --show
            "--showformat=version=\${Version}\\narch=\${Architecture}\\nsource=\${source:Package}\\n"
            "${package}"
        RESULT_VARIABLE status OUTPUT_VARIABLE fields ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        stop_notices("dpkg-query cannot show the package ${package} (status ${status}): ${errors}")
    endif()
    foreach(field IN ITEMS version arch source)
        if(NOT fields MATCHES "(^|\n)${field}=([^\n]*)\n")
            stop_notices("dpkg-query printed no ${field} of the package ${package}: '${fields}'")
        endif()
        set(${field} "${CMAKE_MATCH_2}")
    endforeach()
    check_debian_field(${package} version "${version}" "${debian_version_pattern}")
    check_debian_field(${package} architecture "${arch}" "${debian_architecture_pattern}")
    check_debian_field(${package} "source package" "${source}" "${debian_name_pattern}")
    # A Debian revision is never empty.
    check_debian_field(${package} version "${version}" "[^-]$")

    set(${prefix}_package "${package}" PARENT_SCOPE)
    set(${prefix}_name "${name}" PARENT_SCOPE)
    set(${prefix}_version "${version}" PARENT_SCOPE)
    set(${prefix}_arch "${arch}" PARENT_SCOPE)
    set(${prefix}_source "${source}" PARENT_SCOPE)
endfunction()
