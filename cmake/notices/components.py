"""What the notices step knows of the code the linker may take from the toolchain, each
fact taken from the Debian copyright file of the package it names."""
import re

# Each Debian source package whose code may be linked in: a pattern of its name, the name
# the code is known by upstream, and what it is.
COMPONENTS = (
    (r"musl", "musl", "C library"),
    (r"mingw-w64", "mingw-w64", "C library"),
    (r"gcc-([0-9]+(-cross(-ports)?)?|mingw-w64)", "libgcc", "compiler runtime"),
)

# The sources, as the component's copyright file names them, of objects that do not name
# their source (the libraries are stripped of it) and that the copyright file puts under
# a paragraph of its own, not under its "Files: *". musl builds a source of its port's own
# folder, src/<part>/<port>/, in place of the shared one, into an object of the same
# name: each is found by its name and the port of the library it is in. Every other
# object without a name of its source comes under its component's "Files: *".
STRIPPED_SOURCES = {
    "musl": (
        "src/thread/x86_64/__set_thread_area.s",
        "src/thread/x86_64/__unmapself.s",
        "src/setjmp/x86_64/setjmp.s",
        "src/setjmp/x86_64/longjmp.s",
        "src/string/aarch64/memcpy.S",
        "src/string/aarch64/memset.S",
        "src/string/arm/memcpy.S",
        "src/thread/riscv64/__set_thread_area.s",
    ),
}

# The headers of its port that every static link of a component holds code of: musl's
# system calls are made by the inline code of arch/<port>/syscall_arch.h. Where the
# component's copyright file gives the port's folders a paragraph of its own (musl's gives
# arch/riscv64/* and src/*/riscv64/* other holders), the executable's copyright file
# gives it too, without a line here for the port.
PORT_HEADERS = {"musl": ("arch/{port}/syscall_arch.h",)}

# The SPDX identifier of each licence name that the copyright files give.
SPDX_NAMES = {
    "MIT": "MIT",
    "Expat": "MIT",
    "BSD-2-clause": "BSD-2-Clause",
    "BSD-3-clause": "BSD-3-Clause",
    "ISC": "ISC",
    "ZPL-2.1": "ZPL-2.1",
    "public-domain": "LicenseRef-public-domain",
}

# GCC's copyright file is free text, not machine-readable: what it says of libgcc, which
# the step finds in it, whitespace aside, or stops. Its licence, as an SPDX expression
# and as the machine-readable format names it; the sentence that puts libgcc under it;
# the copyright statement, up to its holder; and where the licence's text starts and
# ends: the GPL's notice, then the runtime library exception.
FREE_TEXT = {
    "libgcc": {
        "spdx_licence": "GPL-3.0-or-later WITH GCC-exception-3.1",
        "copyright_licence": "GPL-3+ with GCC-exception-3.1 exception",
        "licence_statement": "The following runtime libraries are licensed under the terms "
        "of the GNU General Public License (v3 or later) with version 3.1 of the GCC Runtime "
        "Library Exception (included in this file): - libgcc (libgcc/",
        "copyright_statement": r"GCC is Copyright \(C\) ([0-9, ]+ Free Software Foundation, Inc\.)",
        "licence_text_parts": (
            ("GCC is free software;", "`/usr/share/common-licenses/GPL-3'."),
            ("GCC RUNTIME LIBRARY EXCEPTION", "requirements of the license of GCC."),
        ),
    },
}


def component_of(source_package):
    """The upstream name and role of the source package's code, or None."""
    for pattern, component, role in COMPONENTS:
        if re.fullmatch(pattern, source_package):
            return component, role
    return None


def port_of_library(library):
    """The port of the component that a library of the toolchain is built for: the CPU of
    the multiarch folder it is in (/usr/lib/powerpc64le-linux-musl/libc.a), without its
    byte order, as musl names its ports' folders."""
    folder = library.rsplit("/", 2)[-2] if library.count("/") >= 2 else ""
    cpu = folder.split("-", 1)[0]
    return re.sub(r"(le|el|be|eb)$", "", cpu)


def stripped_source(component, library, member):
    """The source that the copyright file gives a paragraph of its own, of an archive's
    member that does not name its source, or None."""
    port = port_of_library(library)
    stem = member.rsplit(".", 1)[0]
    for source in STRIPPED_SOURCES.get(component, ()):
        parts = source.split("/")
        if parts[-2] == port and parts[-1].rsplit(".", 1)[0] == stem:
            return source
    return None


def port_headers(component, library):
    """The headers of the library's port that every link of the component holds code of."""
    return [header.format(port=port_of_library(library))
            for header in PORT_HEADERS.get(component, ())]
