"""Finds the licence of each object a package gave the executable, in the package's
copyright file, read by python3-debian, and so the licence of all the package's code in
it: the paragraphs of the copyright file that cover that code, as the copyright file of
the executable is to give them."""
import re

from debian import copyright as dep5

import components
from notices_error import NoticesError

FORMAT_PATTERN = r"https?://www\.debian\.org/doc/packaging-manuals/copyright-format/1\.0/?"


class Stanza:
    """A paragraph of the executable's copyright file: the sources it covers, below the
    component's name, and its Copyright and License fields, as they are to be written."""

    def __init__(self, files, holders, licence):
        self.files, self.holders, self.licence = files, holders, licence


def read_text(path):
    with open(path, encoding="utf-8", errors="surrogateescape", newline="") as stream:
        return stream.read()


def spdx_of_synopsis(synopsis, package):
    """The SPDX expression of a licence as a copyright file's License field names it
    ("MIT", "BSD-2-clause and ISC"); stops at a name it has no identifier for."""
    expression = ""
    has_or = False
    for word in re.findall(r"[^ \t,]+", synopsis):
        if word == "and":
            expression += " AND "
        elif word == "or":
            expression += " OR "
            has_or = True
        elif word in components.SPDX_NAMES:
            expression += components.SPDX_NAMES[word]
        else:
            raise NoticesError(f"The copyright file of {package} puts code linked into "
                               f"credit-banner under the licence '{word}', which has no SPDX "
                               f"identifier in {components.__file__}")
    return f"({expression})" if has_or else expression


def machine_readable(path):
    """The copyright file as python3-debian reads it, or None where it is free text."""
    with open(path, encoding="utf-8", errors="surrogateescape") as stream:
        try:
            copyright_ = dep5.Copyright(stream, strict=False)
        except dep5.NotMachineReadableError:
            return None
    if not re.fullmatch(FORMAT_PATTERN, (copyright_.header.format or "").strip()):
        return None
    return copyright_


def field(paragraph, name):
    """The paragraph's field as written: its first line, then each continuation line with
    its leading blank; empty when it has none."""
    # The raw field: python3-debian's own accessors give the text with its lines joined.
    return paragraph._underlying_paragraph.get(name, "")


def general_paragraph(paragraphs):
    found = None
    for paragraph in paragraphs:
        if "*" in paragraph.files:
            found = paragraph
    return found


def licence_text(copyright_, name, path):
    """The text of the stand-alone License paragraph of that name, its lines after the
    first; stops when there is none."""
    for paragraph in copyright_.all_license_paragraphs():
        value = field(paragraph, "License")
        if value.split("\n", 1)[0].strip() == name:
            return value[len(value.split("\n", 1)[0]):]
    raise NoticesError(f"{path} names the licence {name} but gives no text of it")


def find_licences(package, component, copyright_file, objects, sources):
    """The SPDX expression of all the package's code linked in, and the stanzas that cover
    it. `sources` gives the source of each object that names one."""
    copyright_ = machine_readable(copyright_file)
    if copyright_ is None:
        if component not in components.FREE_TEXT:
            raise NoticesError(f"{copyright_file} of {package} is not in the machine-readable "
                               f"format, and {components.__file__} does not say what it says of "
                               f"{component}")
        return free_text_licence(package, component, copyright_file)

    paragraphs = list(copyright_.all_files_paragraphs())
    general = general_paragraph(paragraphs)
    covered = {}
    libraries = []
    for obj in objects:
        library, _, member = obj.partition("(")
        libraries.append(library)
        source = sources.get(obj)
        if source is None and member:
            source = components.stripped_source(component, library, member.rstrip(")"))
        covered.setdefault(paragraph_of(paragraphs, general, source, obj, copyright_file),
                           set()).add(source or "*")
    # Where the copyright file gives the port's folders holders of their own, what they
    # cover of the executable is named by those of its patterns that name the port.
    port = components.port_of_library(libraries[0])
    for header in components.port_headers(component, libraries[0]):
        paragraph = paragraph_of(paragraphs, general, header, libraries[0], copyright_file)
        covered.setdefault(paragraph, set()).update(
            ["*"] if paragraph is general else
            [p for p in paragraph.files if port in p.split("/")[:-1]])

    # "Files: *" first, as later paragraphs override it, then in the file's order.
    order = sorted(covered, key=lambda p: (p is not general, paragraphs.index(p)))
    expressions = []
    stanzas = []
    for paragraph in order:
        licence = field(paragraph, "License")
        synopsis = licence.split("\n", 1)[0].strip()
        expression = spdx_of_synopsis(synopsis, package)
        if expression not in expressions:
            expressions.append(expression)
        # A licence named without its text takes it from the paragraph of that name.
        if "\n" not in licence:
            names = [w for w in re.findall(r"[^ \t,]+", synopsis) if w not in ("and", "or")]
            licence += "\n .".join(licence_text(copyright_, n, copyright_file) for n in names)
        files = "\n ".join(sorted(f"{component}/{s}" for s in covered[paragraph]))
        stanzas.append(Stanza(files, field(paragraph, "Copyright"), licence))
    return " AND ".join(expressions), stanzas


def paragraph_of(paragraphs, general, source, obj, copyright_file):
    """The paragraph that covers the source: the last whose patterns match it; for an
    object that names none, "Files: *"."""
    if source is None:
        paragraph = general
    else:
        paragraph = None
        for candidate in paragraphs:
            if candidate.matches(source):
                paragraph = candidate
    if paragraph is None:
        raise NoticesError(f"{copyright_file} has no paragraph that covers "
                           f"{source or 'the files of no paragraph of their own'}, the source "
                           f"of {obj}, which is linked into credit-banner")
    return paragraph


def free_text_licence(package, component, copyright_file):
    """The same, for a package whose copyright file is free text: from the statements that
    components.py quotes, each of which the file must hold."""
    facts = components.FREE_TEXT[component]
    text = read_text(copyright_file)
    flat_text = re.sub(r"[ \t\n]+", " ", text)
    if facts["licence_statement"] not in flat_text:
        raise NoticesError(f"{copyright_file} of {package} no longer says: "
                           f"\"{facts['licence_statement']}\"")
    holder = re.search(facts["copyright_statement"], flat_text)
    if not holder:
        raise NoticesError(f"{copyright_file} of {package} has no copyright statement like "
                           f"\"{facts['copyright_statement']}\"")
    # The licence's text, in the format's lines: each after a blank, an empty one as ".".
    licence = facts["copyright_licence"]
    for start, end in facts["licence_text_parts"]:
        begin = text.find(start)
        if begin == -1:
            raise NoticesError(f"{copyright_file} of {package} has no text that starts \"{start}\"")
        rest = text[begin:]
        finish = rest.find(end)
        if finish == -1:
            raise NoticesError(f"{copyright_file} of {package} has no text that ends \"{end}\"")
        part = rest[:finish + len(end)]
        licence += "\n .\n" if "\n" in licence else "\n"
        while re.search(r"\n[ \t]*\n", part):
            part = re.sub(r"\n[ \t]*\n", "\n.\n", part)
        licence += " " + part.replace("\n", "\n ")
    return facts["spdx_licence"], [Stanza(f"{component}/*", holder.group(1), licence)]
