"""Writes the Debian copyright file, in the machine-readable format, with python3-debian:
the program's own "Files: *", then, for each component linked in, a paragraph for each
paragraph of the component's copyright file that covers code in the executable, its files
named below the component's name, with that paragraph's holders and licence, the
licence's text in full."""
import io
import re

from debian import copyright as dep5
from debian import deb822

from notices_error import NoticesError

FORMAT = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"


def paragraph(*fields):
    written = deb822.Deb822()
    for name, value in fields:
        written[name] = value
    return written.dump()


def copyright_text(own, packages):
    """`own` is the program's licence (spdx, holders, text); each package gives its
    stanzas."""
    text = re.sub(r"\n\n", "\n.\n", own.text.strip()).replace("\n", "\n ")
    paragraphs = [
        paragraph(("Format", FORMAT), ("Upstream-Name", "credit-banner"),
                  ("Comment", "The executable links in code of others from the toolchain "
                   "that built it;\n each paragraph after the first covers some of that code, "
                   "named below its\n component's name by the paths its own copyright file "
                   "gives them.")),
        paragraph(("Files", "*"), ("Copyright", own.holders),
                  ("License", f"{own.spdx}\n {text}")),
    ]
    components = []
    for linked in packages:
        if linked.component in components:
            raise NoticesError(f"Two packages give credit-banner code of {linked.component}, "
                               f"one of them {linked.package}: the copyright file names each "
                               "component once")
        components.append(linked.component)
        for stanza in linked.stanzas:
            paragraphs.append(paragraph(
                ("Files", stanza.files), ("Copyright", stanza.holders),
                ("License", stanza.licence),
                ("Comment", f"{linked.component} {linked.upstream_version}, the {linked.role}, "
                 f"from the Debian package\n {linked.package} {linked.version}.")))
    written = "\n".join(paragraphs)
    # What is written must read back, strictly, as the format it claims.
    try:
        dep5.Copyright(io.StringIO(written), strict=True)
    except (ValueError, dep5.Error) as error:
        raise NoticesError(f"The copyright file made is not in the machine-readable format: "
                           f"{error}") from error
    return written
