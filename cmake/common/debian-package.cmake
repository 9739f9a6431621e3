# Finds the Debian package that installed a file, with dpkg-query, checking each field it
# prints before anything is made of it, and checks a package's files against the
# package's own checksums, with dpkg --verify. Read by the release step, which names in
# debian_stop the function that stops it, and which reads the system's own package
# database.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/build-table.cmake)

# Stops the step with the message, its arguments joined.
function(debian_stop_step)
    cmake_language(CALL ${debian_stop} ${ARGN})
endfunction()

unset(ENV{DPKG_ADMINDIR})
unset(ENV{DPKG_ROOT})
foreach(tool IN ITEMS dpkg-query dpkg)
    string(REPLACE "-" "_" variable "debian_${tool}")
    # Found anew: a value given on the command line is not the tool on PATH.
    unset(${variable})
    find_program(${variable} ${tool} NO_CACHE NO_DEFAULT_PATH PATHS ENV PATH)
    if(NOT ${variable})
        build_table_tool_package(dpkg-query package)
        debian_stop_step("${tool} is not on PATH: the Debian package of each file of the "
            "toolchain and of each tool is read from dpkg's database, on a Debian system "
            "(Debian package: ${package})")
    endif()
endforeach()

# What each field must look like, after Debian policy: a package's name, a version
# (epoch, upstream version, Debian revision) and an architecture.
set(debian_name_pattern "^[a-z0-9][a-z0-9+.-]+$")
set(debian_version_pattern "^([0-9]+:)?[0-9][A-Za-z0-9.+~-]*$")
set(debian_architecture_pattern "^[a-z0-9][a-z0-9-]*$")

# Stops, naming the package, unless the value of its field matches the pattern.
function(check_debian_field package field value pattern)
    if(NOT value MATCHES "${pattern}")
        debian_stop_step("dpkg-query gives the package ${package} the ${field} '${value}', "
            "which is empty or malformed")
    endif()
endfunction()

# Sets <candidates> to the paths by which dpkg may know the file: its real path, and
# where /bin, /lib and the like are links into /usr, the other one that names the same
# file, as its package may have given it.
function(debian_candidates file candidates)
    file(REAL_PATH "${file}" real_file)
    if(real_file MATCHES "^/usr(/.*)$")
        set(twin "${CMAKE_MATCH_1}")
    else()
        set(twin "/usr${real_file}")
    endif()
    set(paths "${real_file}")
    if(EXISTS "${twin}")
        file(REAL_PATH "${twin}" real_twin)
        if(real_twin STREQUAL real_file)
            list(APPEND paths "${twin}")
        endif()
    endif()
    set(${candidates} "${paths}" PARENT_SCOPE)
endfunction()

# Asks dpkg-query, once, which packages installed each of the paths, and keeps, for each,
# the packages whose line names exactly that path ("<package>: <path>"), diversions aside,
# and what dpkg-query printed.
function(debian_search)
    execute_process(COMMAND "${debian_dpkg_query}" --search ${ARGN}
        RESULT_VARIABLE status OUTPUT_VARIABLE found ERROR_VARIABLE errors)
    string(REGEX MATCHALL "(^|\n)[^\n]*: [^\n]*" lines "${found}")
    foreach(path IN LISTS ARGN)
        set(names "")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^\n" "" line "${line}")
            if(line MATCHES "^diversion by ")
                continue()
            endif()
            string(FIND "${line}" ": " separator)
            string(SUBSTRING "${line}" 0 ${separator} holder)
            math(EXPR start "${separator} + 2")
            string(SUBSTRING "${line}" ${start} -1 listed)
            if(listed STREQUAL path)
                list(APPEND names "${holder}")
            endif()
        endforeach()
        set_property(GLOBAL PROPERTY "debian_holders:${path}" "${names}")
        set_property(GLOBAL PROPERTY "debian_said:${path}" "(status ${status}) ${found}${errors}")
    endforeach()
endfunction()

# Asks dpkg-query, once, for the version, architecture and source package of each of the
# packages, and keeps what it printed of each: "version=", "arch=" and "source=" lines.
function(debian_show)
    set(format "version=\${Version}\\narch=\${Architecture}\\nsource=\${source:Package}\\n")
    list(LENGTH ARGN count)
    if(count GREATER 1)
        set(format "package=\${binary:Package}\\n${format}")
    endif()
    execute_process(COMMAND "${debian_dpkg_query}" --show "--showformat=${format}" ${ARGN}
        RESULT_VARIABLE status OUTPUT_VARIABLE fields ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        debian_stop_step("dpkg-query cannot show the package ${ARGN} (status ${status}): "
            "${errors}")
    endif()
    if(count EQUAL 1)
        set_property(GLOBAL PROPERTY "debian_fields:${ARGN}" "${fields}")
        return()
    endif()
    string(REGEX MATCHALL "package=[^\n]*\n([^p][^\n]*\n)*" blocks "${fields}")
    foreach(block IN LISTS blocks)
        if(block MATCHES "^package=([^\n]*)\n")
            set_property(GLOBAL PROPERTY "debian_fields:${CMAKE_MATCH_1}" "${block}")
        endif()
    endforeach()
endfunction()

# Asks dpkg-query about all the files at once, which debian_package_of then finds kept.
function(debian_prefetch)
    set(paths "")
    foreach(file IN LISTS ARGN)
        debian_candidates("${file}" candidates)
        list(APPEND paths ${candidates})
    endforeach()
    list(REMOVE_DUPLICATES paths)
    debian_search(${paths})
    set(packages "")
    foreach(path IN LISTS paths)
        get_property(holders GLOBAL PROPERTY "debian_holders:${path}")
        list(LENGTH holders count)
        if(count EQUAL 1 AND holders MATCHES "^[a-z0-9][a-z0-9+.:-]+$")
            list(APPEND packages "${holders}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES packages)
    if(packages)
        debian_show(${packages})
    endif()
endfunction()

# Sets <prefix>_package (the name dpkg gives it, with an architecture where several may be
# installed), _name, _version, _arch, _source, and _path (the file as the package lists
# it), to the Debian package that holds the file, or stops, naming the file or the package
# and what is wrong.
function(debian_package_of file prefix)
    debian_candidates("${file}" candidates)
    list(GET candidates 0 real_file)
    get_property(known GLOBAL PROPERTY "debian_holders:${real_file}" SET)
    if(NOT known)
        debian_search(${candidates})
    endif()
    set(said "")
    foreach(candidate IN LISTS candidates)
        get_property(holders GLOBAL PROPERTY "debian_holders:${candidate}")
        get_property(said_now GLOBAL PROPERTY "debian_said:${candidate}")
        string(APPEND said "${said_now}")
        list(LENGTH holders count)
        if(count EQUAL 1)
            set(path "${candidate}")
            break()
        endif()
    endforeach()
    if(NOT count EQUAL 1)
        debian_stop_step("No Debian package holds ${real_file}, as dpkg-query says: ${said}")
    endif()
    if(NOT holders MATCHES "^([a-z0-9][a-z0-9+.-]+)(:[a-z0-9][a-z0-9-]*)?$")
        debian_stop_step("dpkg-query names '${holders}' as the package that holds "
            "${real_file}, which is not the name of a Debian package")
    endif()
    set(package "${holders}")
    set(name "${CMAKE_MATCH_1}")

    get_property(known GLOBAL PROPERTY "debian_fields:${package}" SET)
    if(NOT known)
        debian_show(${package})
    endif()
    get_property(fields GLOBAL PROPERTY "debian_fields:${package}")
    foreach(field IN ITEMS version arch source)
        if(NOT fields MATCHES "(^|\n)${field}=([^\n]*)\n")
            debian_stop_step("dpkg-query printed no ${field} of the package ${package}: "
                "'${fields}'")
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
    set(${prefix}_path "${path}" PARENT_SCOPE)
endfunction()

# Stops, naming what the file is to the step, unless every file of its package but the
# settings it lets the system's administrator change (its conffiles) is as the package
# installed it: dpkg --verify checks each against the package's own checksums, and
# prints a line for each that differs or is missing. Each package is verified once.
function(debian_verify package what)
    get_property(verified GLOBAL PROPERTY debian_verified)
    if(package IN_LIST verified)
        return()
    endif()
    execute_process(COMMAND "${debian_dpkg}" --verify "${package}"
        RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE errors)
    string(REGEX MATCHALL "[^\n]+" lines "${report}")
    list(FILTER lines EXCLUDE REGEX "^......... c ")
    if(NOT status EQUAL 0 OR NOT errors STREQUAL "" OR lines)
        list(JOIN lines "\n  " lines)
        debian_stop_step("${what} is not what the Debian package ${package} installed: "
            "dpkg --verify ${package} (status ${status}) says\n  ${lines}${errors}")
    endif()
    set_property(GLOBAL APPEND PROPERTY debian_verified "${package}")
endfunction()
