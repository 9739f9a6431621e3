# What the notices step knows of the code the linker may take from the toolchain, each fact
# taken from the Debian copyright file of the package it names.

# Each Debian source package whose code may be linked in: a pattern of its name, the name
# the code is known by upstream, and what it is.
set(third_party_components
    "^musl$" musl "C library"
    "^mingw-w64$" mingw-w64 "C library"
    "^gcc-([0-9]+(-cross)?|mingw-w64)$" libgcc "compiler runtime")

# The objects whose source file the object itself does not name (the libraries are
# stripped of it) and that their component's copyright file puts under a paragraph of its
# own, not under its "Files: *": the Debian package, as dpkg-query names it, the object
# (the library's file name, and the member in brackets), and the source file, as the
# copyright file names it. Every other object without a name of its source comes under
# its component's "Files: *".
set(third_party_sources_of_stripped_objects
    "musl-dev:amd64" "libc.a(__set_thread_area.lo)" "src/thread/x86_64/__set_thread_area.s"
    "musl-dev:amd64" "libc.a(__unmapself.lo)" "src/thread/x86_64/__unmapself.s"
    "musl-dev:amd64" "libc.a(setjmp.lo)" "src/setjmp/x86_64/setjmp.s"
    "musl-dev:amd64" "libc.a(longjmp.lo)" "src/setjmp/x86_64/longjmp.s"
    "musl-dev:arm64" "libc.a(memcpy.lo)" "src/string/aarch64/memcpy.S"
    "musl-dev:arm64" "libc.a(memset.lo)" "src/string/aarch64/memset.S"
    "musl-dev:armel" "libc.a(memcpy.lo)" "src/string/arm/memcpy.S")

# The SPDX identifier of each licence name that the copyright files give.
set(third_party_spdx_names
    MIT MIT
    Expat MIT
    BSD-2-clause BSD-2-Clause
    BSD-3-clause BSD-3-Clause
    ISC ISC
    ZPL-2.1 ZPL-2.1
    public-domain LicenseRef-public-domain)

# GCC's copyright file is free text, not machine-readable: what it says of libgcc, which
# the step finds in it, whitespace aside, or stops. Its licence, as an SPDX expression
# and as the machine-readable format names it; the sentence that puts libgcc under it;
# the copyright statement, up to its holder; and where the licence's text starts and
# ends: the GPL's notice, then the runtime library exception.
set(libgcc_spdx_licence "GPL-3.0-or-later WITH GCC-exception-3.1")
set(libgcc_copyright_licence "GPL-3+ with GCC-exception-3.1 exception")
set(libgcc_licence_statement "The following runtime libraries are licensed under the terms \
of the GNU General Public License (v3 or later) with version 3.1 of the GCC Runtime Library \
Exception (included in this file): - libgcc (libgcc/")
set(libgcc_copyright_statement "GCC is Copyright \\(C\\) ([0-9, ]+ Free Software Foundation, Inc\\.)")
set(libgcc_licence_text_parts
    "GCC is free software;" "`/usr/share/common-licenses/GPL-3'."
    "GCC RUNTIME LIBRARY EXCEPTION" "requirements of the license of GCC.")
