# The RPM package of a Linux build: the staged rpm tree, every entry owned by root,
# rwxr-xr-x or rw-r--r--, dated the release time; made by rpmbuild from a recipe that only
# copies the tree, unpacked by rpm2cpio and cpio and read back by python3-rpm, each time
# compared with the build's files.

# Makes the package <file> of the staged <tree> of the component, under the licence that
# the file <licence_file> names, and sets <result> to the file it made.
function(make_rpm tree component licence_file file result)
    cmake_path(GET file FILENAME name)
    cmake_path(GET file PARENT_PATH work)
    find_release_tool(rpmbuild rpmbuild)
    find_release_tool(rpm2cpio rpm2cpio)
    find_release_tool(cpio cpio)
    # rpm dates no file later than the release time, but keeps the time of an earlier one.
    set_modes_and_times("${tree}" ${component})

    file(STRINGS "${licence_file}" rpm_licence)
    file(READ "${PROJECT_SOURCE_DIR}/packaging/description.txt" rpm_description)
    string(STRIP "${rpm_description}" rpm_description)

    # Each file with its mode; the folders of the program's own, named after it, besides.
    set(rpm_files "")
    component_entries(${component} "/" paths modes)
    foreach(path mode IN ZIP_LISTS paths modes)
        if(mode STREQUAL "drwxr-xr-x")
            if(path MATCHES "/credit-banner/$")
                string(REGEX REPLACE "/$" "" path "${path}")
                string(APPEND rpm_files "%dir %attr(0755,root,root) \"${path}\"\n")
            endif()
            continue()
        endif()
        set(kind "")
        if(path MATCHES "^/usr/share/licenses/")
            set(kind "%license ")
        elseif(path MATCHES "^/usr/share/doc/")
            set(kind "%doc ")
        endif()
        if(mode STREQUAL "-rwxr-xr-x")
            string(APPEND rpm_files "${kind}%attr(0755,root,root) \"${path}\"\n")
        else()
            string(APPEND rpm_files "${kind}%attr(0644,root,root) \"${path}\"\n")
        endif()
    endforeach()
    unix_time_of_date(${CREDIT_BANNER_VERSION_DATE} version_time)
    format_time(${version_time} "%a %b %d %Y" rpm_changelog_date)
    # rpmbuild's scripts cannot cd to a folder whose path holds a quote, and rpm expands a
    # % in its settings: it works in a folder of its own, in the system's folder for
    # temporary files, taken away after, whose path holds none of these.
    if(DEFINED ENV{TMPDIR})
        set(rpm_top "$ENV{TMPDIR}")
    else()
        set(rpm_top /tmp)
    endif()
    if(NOT rpm_top MATCHES "^/[A-Za-z0-9/._+-]*$")
        stop_release("rpmbuild cannot work below '${rpm_top}', the folder for temporary "
            "files (TMPDIR): set TMPDIR to one whose path has only letters, digits and / . _ + -")
    endif()
    string(RANDOM LENGTH 12 rpm_scratch)
    set(rpm_top "${rpm_top}/credit-banner-rpmbuild-${rpm_scratch}")
    # Taken away, as the work folder is, by stop_release, which reads it from here.
    set(release_scratch "${rpm_top}")
    file(MAKE_DIRECTORY "${rpm_top}/tmp")
    configure_file(${PROJECT_SOURCE_DIR}/packaging/rpm/credit-banner.rpmbuild.in
        "${rpm_top}/credit-banner.rpmbuild" @ONLY)

    # The payload's compression.
    set(compressor xz)
    set(level 9)
    # rpm's own settings only: none of the builder's ~/.rpmmacros.
    set(ENV{HOME} "${rpm_top}")
    set(ENV{CREDIT_BANNER_RPM_TREE} "${tree}")
    run_release_step("Making ${name} with ${rpmbuild}"
        COMMAND "${rpmbuild}" -bb --target ${CREDIT_BANNER_RPM}-linux
            --define "_topdir ${rpm_top}"
            --define "_tmppath ${rpm_top}/tmp"
            --define "_buildhost reproducible"
            --define "use_source_date_epoch_as_buildtime 1"
            --define "clamp_mtime_to_source_date_epoch 1"
            --define "_build_id_links none"
            --define "_binary_payload w${level}.${compressor}dio"
            --define "__os_install_post %{nil}"
            "${rpm_top}/credit-banner.rpmbuild")
    set(rpm_made "${rpm_top}/RPMS/${CREDIT_BANNER_RPM}/${name}")
    if(NOT EXISTS "${rpm_made}")
        stop_release("rpmbuild made no ${rpm_made}")
    endif()
    # Copied, as the folder rpmbuild worked in may be on another file system.
    file(COPY_FILE "${rpm_made}" "${file}")

    # Its tags, requirements and listing are checked by scripts/verify-release, once every
    # release file is made (make-release.cmake); here, what it holds is compared with the
    # build's files.
    set(unpacked "${work}/unpacked-rpm")
    file(MAKE_DIRECTORY "${unpacked}")
    run_release_step("Unpacking ${name} with ${rpm2cpio} and ${cpio}"
        COMMAND "${rpm2cpio}" "${file}"
        COMMAND "${cpio}" --extract --make-directories --quiet
        WORKING_DIRECTORY "${unpacked}")
    compare_tree("${name}" "${unpacked}" ${component})
    file(REMOVE_RECURSE "${unpacked}")
    file(REMOVE_RECURSE "${rpm_top}")
    set(release_scratch "")

    check_rpm_read_back("${file}" ${component} "${rpm_licence}" ${compressor} ${level})
    set(${result} "${file}" PARENT_SCOPE)
endfunction()
