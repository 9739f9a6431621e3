# Writes the Debian copyright file, in the machine-readable format: the program's own
# "Files: *", then, for each component linked in, a paragraph for each paragraph of the
# component's copyright file that covers code in the executable, its files named below
# the component's name, with that paragraph's holders and licence, the licence's text in
# full.
function(write_copyright file)
    string(STRIP "${credit_banner_licence_text}" text)
    string(REGEX REPLACE "\n\n" "\n.\n" text "${text}")
    string(REPLACE "\n" "\n " text "${text}")
    string(CONCAT copyright
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
        "Upstream-Name: credit-banner\n"
        "Comment: The executable links in code of others from the toolchain that built it;\n"
        " each paragraph after the first covers some of that code, named below its\n"
        " component's name by the paths its own copyright file gives them.\n"
        "\n"
        "Files: *\n"
        "Copyright: ${credit_banner_copyright}\n"
        "License: ${credit_banner_spdx_licence}\n"
        " ${text}\n")
    set(components "")
    foreach(package IN LISTS packages)
        set(component ${${package}_component})
        if(component IN_LIST components)
            stop_notices("Two packages give credit-banner code of ${component}, one of them "
                "${package}: the copyright file names each component once")
        endif()
        list(APPEND components ${component})
        foreach(n RANGE 1 ${${package}_stanza_count})
            string(APPEND copyright "\n"
                "Files: ${${package}_stanza_${n}_files}\n"
                "Copyright: ${${package}_stanza_${n}_copyright}\n"
                "License: ${${package}_stanza_${n}_license}\n"
                "Comment: ${component} ${${package}_upstream_version}, the ${${package}_role}, "
                "from the Debian package\n"
                " ${package} ${${package}_version}.\n")
        endforeach()
    endforeach()
    file(WRITE "${file}" "${copyright}")
endfunction()
