# The Debian package of a Linux build, ${release_file}: the staged deb tree, every entry
# owned by root, rwxr-xr-x or rw-r--r--, dated the release time, with its control file;
# made by dpkg-deb, and read back by dpkg-deb and GNU tar, then by python3-debian.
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

run_release_step("Reading the control file of ${name} with ${dpkg_deb}"
    COMMAND "${dpkg_deb}" --field "${release_file}")
set(control "${step_output}")
set(fields Package Version Architecture)
set(values "${PROJECT_NAME}" "${CREDIT_BANNER_RELEASE_LABEL}" "${CREDIT_BANNER_ARCH}")
foreach(field value IN ZIP_LISTS fields values)
    if(NOT control MATCHES "(^|\n)${field}: ([^\n]*)" OR NOT CMAKE_MATCH_2 STREQUAL value)
        stop_release("${name} has ${field} '${CMAKE_MATCH_2}', not ${value}:\n${control}")
    endif()
endforeach()
if(control MATCHES "(^|\n)(Pre-Depends|Depends|Recommends): ")
    stop_release("${name} depends on other packages:\n${control}")
endif()
release_time_as_tar_lists_it(time)
run_release_step("Listing the control files of ${name} with ${dpkg_deb} and ${tar}"
    COMMAND "${dpkg_deb}" --ctrl-tarfile "${release_file}"
    COMMAND "${tar}" --list --verbose --full-time --numeric-owner)
tar_listing("${step_output}" listed)
set(expected "./ drwxr-xr-x 0/0 ${time}" "./control -rw-r--r-- 0/0 ${time}"
    "./md5sums -rw-r--r-- 0/0 ${time}")
compare_entries("The control part of ${name}" "${listed}" "${expected}")
run_release_step("Listing ${name} with ${dpkg_deb} and ${tar}"
    COMMAND "${dpkg_deb}" --fsys-tarfile "${release_file}"
    COMMAND "${tar}" --list --verbose --full-time --numeric-owner)
tar_listing("${step_output}" listed)
expected_entries(deb "./" "0/0 ${time}" expected)
list(PREPEND expected "./ drwxr-xr-x 0/0 ${time}")
compare_entries("${name}" "${listed}" "${expected}")
set(unpacked "${release_work}/unpacked-deb")
run_release_step("Unpacking ${name} with ${dpkg_deb}"
    COMMAND "${dpkg_deb}" --extract "${release_file}" "${unpacked}")
compare_tree("${name}" "${unpacked}" deb)
file(REMOVE_RECURSE "${unpacked}")

check_deb_read_back("${tree}/DEBIAN")
