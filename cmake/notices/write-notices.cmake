# Writes THIRD-PARTY-NOTICES.txt: a head that names each component linked in, its version
# and licence, then the whole copyright file of each, as their licences ask.
function(write_notices file)
    set(head "credit-banner ${notices_label} contains code of others, linked into its \
executable, under these licences:\n")
    set(body "")
    foreach(package IN LISTS packages)
        set(name ${${package}_component})
        set(version ${${package}_upstream_version})
        file(READ "${${package}_copyright_file}" notice)
        string(APPEND head "\n  ${name} ${version}, licence ${${package}_licence}, from the \
Debian package ${package} ${${package}_version}")
        string(APPEND body "\n\n==== ${name} ${version}: ${${package}_copyright_file} of \
${package} ====\n\n${notice}")
    endforeach()
    file(WRITE "${file}" "${head}${body}")
endfunction()
