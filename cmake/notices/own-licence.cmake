# The licence of credit-banner itself, as the SBOM and the copyright file state it: the
# licence in LICENSE, by the SPDX identifier of its title, its holders from its copyright
# line, its text what follows.
file(READ "${notices_licence_file}" licence)
if(NOT licence MATCHES "^(MIT) License\n\nCopyright \\(c\\) [0-9]+ ([^\n]+)\n\n(.+)$")
    stop_notices("${notices_licence_file} is not the MIT licence, with one copyright line")
endif()
set(credit_banner_spdx_licence "${CMAKE_MATCH_1}")
set(credit_banner_copyright "${CMAKE_MATCH_2}")
set(credit_banner_licence_text "${CMAKE_MATCH_3}")
