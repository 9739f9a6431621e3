# The Windows installer of the Windows build: the program's staged tree, installed per
# machine below Program Files\credit-banner, with the executable's folder put on the
# machine's PATH. wixl makes it from packaging/msi/credit-banner.wxs.in, with the clock
# stopped at the release time, which it writes as the package's times and the files' times
# as their cabinet's; msibuild adds the PATH entry, which wixl cannot, and the package code.
# msiinfo, cabextract and msiextract read it back.

# Sets <result> to the installer's identifier of the folder of the tree at the path.
function(msi_folder_id folder result)
    if(folder STREQUAL "")
        set(${result} INSTALLDIR PARENT_SCOPE)
    else()
        string(MAKE_C_IDENTIFIER "Folder_${folder}" id)
        set(${result} ${id} PARENT_SCOPE)
    endif()
endfunction()

# Stops unless what msiinfo printed of the installer <name> holds each of the expected
# lines (each ";" in them escaped, "\\;"); msiinfo ends its lines with CR LF.
function(check_msi_lines name what printed)
    string(REPLACE "\r" "" printed "${printed}")
    foreach(line IN LISTS ARGN)
        string(FIND "\n${printed}\n" "\n${line}\n" at)
        if(at EQUAL -1)
            stop_release("${what} of ${name} do not say: ${line}\nThey say:\n${printed}")
        endif()
    endforeach()
endfunction()

# Makes the installer <file> of a copy of the staged <tree> of the component, under the
# licence that the file <licence_file> names, and sets <result> to the file it made.
function(make_msi tree component licence_file file result)
    cmake_path(GET file FILENAME name)
    cmake_path(GET file PARENT_PATH work)
    find_release_tool(wixl wixl)
    find_release_tool(msibuild msibuild)
    find_release_tool(msiinfo msiinfo)
    find_release_tool(msiextract msiextract)
    find_release_tool(faketime faketime)
    find_release_tool(cabextract cabextract)

    # Windows knows each version of the program, as installed, by its upgrade code, and
    # upgrades one by the next: it never changes. Each version is a product of its own, and
    # each release a package, their codes named after them: the package's after its label
    # (a modified tree's package is not the commit's), commit and time, for Windows takes two
    # packages of one code for the same.
    set(msi_upgrade_code E19B7732-B314-4401-95A1-66D61C4EF1D6)
    string(UUID msi_product_code NAMESPACE ${msi_upgrade_code} TYPE SHA1 UPPER
        NAME "product ${PROJECT_VERSION}")
    string(UUID msi_package_code NAMESPACE ${msi_upgrade_code} TYPE SHA1 UPPER
        NAME "package ${CREDIT_BANNER_RELEASE_LABEL} ${CREDIT_BANNER_SOURCE_COMMIT} ${CREDIT_BANNER_RELEASE_TIME}")
    set(msi_upgrade_code "{${msi_upgrade_code}}")
    set(msi_product_code "{${msi_product_code}}")
    set(msi_package_code "{${msi_package_code}}")
    string(REGEX REPLACE " <.*" "" msi_manufacturer "${CREDIT_BANNER_MAINTAINER}")
    # The platform and language of the package, as the WiX source gives them (";" escaped).
    set(msi_template "x64\;1033")
    # The licence of all that the executable holds, as the notices step found it.
    file(STRINGS "${licence_file}" licence)
    string(CONCAT msi_comments "Licence: ${licence}. The notices of the code of others linked in "
        "are installed beside it.")

    set(msi_work "${work}/msi")
    set(copy "${msi_work}/files")
    file(MAKE_DIRECTORY "${msi_work}")
    file(COPY "${tree}/" DESTINATION "${copy}")
    set_modes_and_times("${copy}" ${component})

    # Each folder of the tree, and each file with a component of its own, named after its path.
    set(msi_folders "")
    set(msi_components "")
    set(msi_component_refs "")
    component_entries(${component} "" paths modes)
    foreach(path mode IN ZIP_LISTS paths modes)
        set(is_folder FALSE)
        if(mode STREQUAL "drwxr-xr-x")
            set(is_folder TRUE)
            string(REGEX REPLACE "/$" "" path "${path}")
        endif()
        cmake_path(GET path PARENT_PATH parent)
        cmake_path(GET path FILENAME leaf)
        msi_folder_id("${parent}" parent_id)
        if(is_folder)
            msi_folder_id("${path}" id)
            string(APPEND msi_folders "    <DirectoryRef Id=\"${parent_id}\">\n"
                "      <Directory Id=\"${id}\" Name=\"${leaf}\"/>\n"
                "    </DirectoryRef>\n")
            continue()
        endif()
        string(MAKE_C_IDENTIFIER "${path}" id)
        string(APPEND msi_components "    <DirectoryRef Id=\"${parent_id}\">\n"
            "      <Component Id=\"${id}\" Guid=\"*\" Win64=\"yes\">\n"
            "        <File Id=\"${id}\" Source=\"files/${path}\" KeyPath=\"yes\"/>\n"
            "      </Component>\n"
            "    </DirectoryRef>\n")
        string(APPEND msi_component_refs "      <ComponentRef Id=\"${id}\"/>\n")
        if(mode STREQUAL "-rwxr-xr-x")
            set(program_component ${id})
            set(program_folder ${parent_id})
        endif()
    endforeach()
    configure_file(${PROJECT_SOURCE_DIR}/packaging/msi/credit-banner.wxs.in
        "${msi_work}/credit-banner.wxs" @ONLY)

    # The executable's folder goes first on the machine's PATH, and only while its component
    # is installed. (Under wine, an entry put last leaves its ";" behind when it is removed.)
    string(CONCAT environment_table
        "Environment\tName\tValue\tComponent_\ns72\tl255\tS255\ts72\nEnvironment\tEnvironment\n"
        "PATH\t=-*PATH\t[${program_folder}];[~]\t${program_component}\n")
    file(WRITE "${msi_work}/Environment.idt" "${environment_table}")
    # The steps that take it away and set it, where Windows Installer's own sequence has them.
    set(environment_actions RemoveEnvironmentStrings WriteEnvironmentStrings)
    set(environment_sequences 3300 5200)

    # libfaketime would shift the times the files have, which the cabinet keeps, as well.
    set(ENV{NO_FAKE_STAT} 1)
    format_time(${CREDIT_BANNER_RELEASE_TIME} "%Y-%m-%d %H:%M:%S" release_clock)
    run_release_step("Making ${name} with ${wixl}, its clock stopped by ${faketime}"
        COMMAND "${faketime}" -f "${release_clock}" "${wixl}" --arch x64
            --output "${file}" credit-banner.wxs
        WORKING_DIRECTORY "${msi_work}")
    unset(ENV{NO_FAKE_STAT})
    set(queries "")
    foreach(action sequence IN ZIP_LISTS environment_actions environment_sequences)
        list(APPEND queries -q
            "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('${action}', ${sequence})")
    endforeach()
    run_release_step("Adding the PATH entry and the package code to ${name} with ${msibuild}"
        COMMAND "${msibuild}" "${file}" -i Environment.idt ${queries}
            -s "${PROJECT_NAME}" "${msi_manufacturer}" "${msi_template}" "${msi_package_code}"
        WORKING_DIRECTORY "${msi_work}")

    # msiinfo prints times as the C library's ctime does: the day of the month padded with a blank.
    format_time(${CREDIT_BANNER_RELEASE_TIME} "%a %b %d %H:%M:%S %Y" release_ctime)
    string(REGEX REPLACE "^([A-Za-z]+ [A-Za-z]+) 0" "\\1  " release_ctime "${release_ctime}")
    run_release_step("Reading the summary of ${name} with ${msiinfo}"
        COMMAND "${msiinfo}" suminfo "${file}")
    check_msi_lines("${name}" "The summary" "${step_output}"
        "Subject: ${PROJECT_NAME}" "Author: ${msi_manufacturer}" "Template: ${msi_template}"
        "Revision number (UUID): ${msi_package_code}"
        "Created: ${release_ctime}" "Last saved: ${release_ctime}")
    run_release_step("Reading the properties of ${name} with ${msiinfo}"
        COMMAND "${msiinfo}" export "${file}" Property)
    check_msi_lines("${name}" "The properties" "${step_output}"
        "ProductName\t${PROJECT_NAME}" "ProductVersion\t${PROJECT_VERSION}"
        "Manufacturer\t${msi_manufacturer}" "ProductCode\t${msi_product_code}"
        "UpgradeCode\t${msi_upgrade_code}" "ALLUSERS\t1" "ARPCOMMENTS\t${msi_comments}")
    run_release_step("Reading where ${name} installs with ${msiinfo}"
        COMMAND "${msiinfo}" export "${file}" Directory)
    check_msi_lines("${name}" "The folders" "${step_output}"
        "INSTALLDIR\tProgramFiles64Folder\t${PROJECT_NAME}")
    run_release_step("Reading the environment of ${name} with ${msiinfo}"
        COMMAND "${msiinfo}" export "${file}" Environment)
    string(REPLACE "\r" "" environment "${step_output}")
    if(NOT environment STREQUAL environment_table)
        stop_release("${name} does not put the executable's folder on PATH alone: its "
            "Environment table holds\n${environment}")
    endif()
    run_release_step("Reading the install steps of ${name} with ${msiinfo}"
        COMMAND "${msiinfo}" export "${file}" InstallExecuteSequence)
    set(steps "")
    foreach(action sequence IN ZIP_LISTS environment_actions environment_sequences)
        list(APPEND steps "${action}\t\t${sequence}")
    endforeach()
    check_msi_lines("${name}" "The install steps" "${step_output}" ${steps})
    if(NOT step_output MATCHES "(^|\n)RemoveExistingProducts\t")
        stop_release("${name} does not remove an earlier version it upgrades:\n${step_output}")
    endif()

    # Its cabinet, by another reader than wixl's: each file, dated the release time in the
    # two-second steps of a cabinet's times, which wixl rounds down.
    set(cabinet "${work}/unpacked-msi.cab")
    execute_process(COMMAND "${msiinfo}" extract "${file}" "${PROJECT_NAME}.cab"
        OUTPUT_FILE "${cabinet}" RESULT_VARIABLE status ERROR_VARIABLE errors)
    if(NOT status STREQUAL "0")
        stop_release("Taking the cabinet out of ${name} with ${msiinfo} failed (${status}):\n${errors}")
    endif()
    run_release_step("Listing the cabinet of ${name} with ${cabextract}"
        COMMAND "${cabextract}" --list "${cabinet}")
    file(REMOVE "${cabinet}")
    math(EXPR cabinet_time "${CREDIT_BANNER_RELEASE_TIME} / 2 * 2")
    format_time(${cabinet_time} "%d.%m.%Y %H:%M:%S" cabinet_time)
    string(REGEX MATCHALL "\n *[0-9]+ [|] [^|]+ [|] [^\n]+" listed "${step_output}")
    list(LENGTH listed count)
    string(REPLACE "." "[.]" time_pattern "${cabinet_time}")
    list(FILTER listed EXCLUDE REGEX "[|] ${time_pattern} [|]")
    list(LENGTH release_paths_${component} expected_count)
    if(listed OR NOT count EQUAL expected_count)
        stop_release("The cabinet of ${name} does not hold the ${expected_count} files of the "
            "release, each dated ${cabinet_time}:\n${step_output}")
    endif()

    set(unpacked "${work}/unpacked-msi")
    run_release_step("Unpacking ${name} with ${msiextract}"
        COMMAND "${msiextract}" --directory "${unpacked}" "${file}")
    compare_tree("${name}" "${unpacked}/${PROJECT_NAME}" ${component})
    file(REMOVE_RECURSE "${unpacked}" "${msi_work}")
    set(${result} "${file}" PARENT_SCOPE)
endfunction()
