# The Debian package of a Linux build: the staged deb tree, every entry owned by root,
# rwxr-xr-x or rw-r--r--, dated the release time, with its control file; made by
# dpkg-deb, unpacked by dpkg-deb and read back by python3-debian, each time compared with
# the build's files.

# Makes the package <file> of the staged <tree> of the component, which it gives its
# DEBIAN folder, and sets <result> to the file it made.
function(make_deb tree component file result)
    cmake_path(GET file FILENAME name)
    cmake_path(GET file PARENT_PATH work)
    find_release_tool(dpkg_deb dpkg-deb)
    find_release_tool(tar tar)
    find_release_tool(touch touch)

    # What the package holds is the record's, byte for byte: only the modes and times of
    # the staged copies are set, as the package gives them.
    set_modes_and_times("${tree}" ${component})
    component_entries(${component} "" paths modes)
    set(installed_size 0)
    set(md5sums "")
    foreach(path mode IN ZIP_LISTS paths modes)
        if(mode STREQUAL "drwxr-xr-x")
            # dpkg counts 1 KiB for each folder, and each file's size in whole KiB.
            math(EXPR installed_size "${installed_size} + 1")
        else()
            file(SIZE "${tree}/${path}" size)
            math(EXPR installed_size "${installed_size} + (${size} + 1023) / 1024")
            file(MD5 "${tree}/${path}" md5)
            string(APPEND md5sums "${md5}  ${path}\n")
        endif()
    endforeach()
    # The description, each line after a blank, as a control file's field continues.
    file(STRINGS "${PROJECT_SOURCE_DIR}/packaging/description.txt" lines)
    list(TRANSFORM lines PREPEND " ")
    list(JOIN lines "\n" deb_description)
    set(control "${tree}/DEBIAN")
    file(MAKE_DIRECTORY "${control}")
    configure_file(${PROJECT_SOURCE_DIR}/packaging/deb/control.in "${control}/control" @ONLY)
    file(WRITE "${control}/md5sums" "${md5sums}")
    file(CHMOD "${control}/control" "${control}/md5sums"
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(CHMOD "${control}" PERMISSIONS
        OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    run_release_step("Dating the control files with ${touch}"
        COMMAND "${touch}" --no-dereference --date=@${CREDIT_BANNER_RELEASE_TIME} --
            "${tree}" "${control}" "${control}/control" "${control}/md5sums")
    # The compression is given: dpkg-deb's default has changed between its versions.
    run_release_step("Making ${name} with ${dpkg_deb}"
        COMMAND "${dpkg_deb}" --root-owner-group -Zxz -z9 --build "${tree}" "${file}")

    # Its fields, members and listings are checked by scripts/verify-release, once every
    # release file is made (make-release.cmake); here, what it holds is compared with the
    # build's files.
    set(unpacked "${work}/unpacked-deb")
    run_release_step("Unpacking ${name} with ${dpkg_deb}"
        COMMAND "${dpkg_deb}" --extract "${file}" "${unpacked}")
    compare_tree("${name}" "${unpacked}" ${component})
    file(REMOVE_RECURSE "${unpacked}")

    check_deb_read_back("${file}" ${component} "${control}")
    set(${result} "${file}" PARENT_SCOPE)
endfunction()
