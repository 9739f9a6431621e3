# The Debian package of a Linux build, ${release_file}: the staged deb tree, every entry
# owned by root, rwxr-xr-x or rw-r--r--, dated the release time, with its control file;
# made by dpkg-deb, unpacked by dpkg-deb and read back by python3-debian, each time
# compared with the build's files.
find_release_tool(dpkg_deb dpkg-deb)
find_release_tool(tar tar)
find_release_tool(touch touch)
set(tree "${CPACK_TEMPORARY_DIRECTORY}/deb")

# What the package holds is the record's, byte for byte: only the modes and times of the
# staged copies are set, as the package gives them.
set_modes_and_times("${tree}" deb)
expected_entries(deb "" "" entries)
set(installed_size 0)
set(md5sums "")
foreach(entry IN LISTS entries)
    string(REGEX REPLACE " .*" "" path "${entry}")
    if(path MATCHES "/$")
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
file(MAKE_DIRECTORY "${tree}/DEBIAN")
configure_file(${PROJECT_SOURCE_DIR}/packaging/deb/control.in "${tree}/DEBIAN/control" @ONLY)
file(WRITE "${tree}/DEBIAN/md5sums" "${md5sums}")
file(CHMOD "${tree}/DEBIAN/control" "${tree}/DEBIAN/md5sums"
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(CHMOD "${tree}/DEBIAN" PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
run_release_step("Dating the control files with ${touch}"
    COMMAND "${touch}" --no-dereference --date=@${CREDIT_BANNER_RELEASE_TIME} --
        "${tree}" "${tree}/DEBIAN" "${tree}/DEBIAN/control" "${tree}/DEBIAN/md5sums")
# The compression is given: dpkg-deb's default has changed between its versions.
run_release_step("Making ${name} with ${dpkg_deb}"
    COMMAND "${dpkg_deb}" --root-owner-group -Zxz -z9 --build "${tree}" "${release_file}")

# Its fields, members and listings are checked by scripts/verify-release, once every
# release file is made (make-release.cmake); here, what it holds is compared with the
# build's files.
set(unpacked "${release_work}/unpacked-deb")
run_release_step("Unpacking ${name} with ${dpkg_deb}"
    COMMAND "${dpkg_deb}" --extract "${release_file}" "${unpacked}")
compare_tree("${name}" "${unpacked}" deb)
file(REMOVE_RECURSE "${unpacked}")

check_deb_read_back("${tree}/DEBIAN")
