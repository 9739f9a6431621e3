#!/usr/bin/python3
"""Reads Debian copyright files with python3-debian's parser, for the notices test.

  covering COPYRIGHT     reads "<object> TAB <source path>" lines on standard input and
                         prints "<object> TAB <licence>" for the paragraph of COPYRIGHT
                         that covers each path. A path segment "<any>" stands for every
                         folder name that the file's patterns give at that depth, and for
                         one they do not give. Exits 3 when COPYRIGHT is not in the
                         machine-readable format.
  describe COPYRIGHT     parses COPYRIGHT strictly and prints, for each Files paragraph,
                         "<patterns> TAB <licence> TAB <first copyright line>"; fails when a
                         licence it names has no text.
  compare COPYRIGHT NAME SOURCE
                         checks that each Files paragraph of COPYRIGHT below NAME/ has the
                         holders and licence that SOURCE, the component's own copyright
                         file, gives its paths ("*" its "Files: *").
  holders COPYRIGHT NAME SOURCE
                         reads "<object> TAB <source path>" lines, as covering does, and
                         checks that COPYRIGHT gives NAME/<path> the holders and licence
                         that SOURCE gives <path>: for a path named whole, those of the
                         paragraph that covers it, by name or by pattern; for each path
                         that "<any>" stands for, those of a paragraph that names it by
                         itself.
"""
import re
import sys

try:
    from debian import copyright as dep5
except ImportError:
    sys.exit("Python's debian module is not installed: builds.table names its package")


def read(path, strict=False):
    with open(path, encoding="utf-8") as stream:
        return dep5.Copyright(stream, strict=strict)


def flat(text):
    return " ".join((text or "").split())


def folders_at(copyright_, depth):
    names = {"unnamed-by-any-pattern"}
    for paragraph in copyright_.all_files_paragraphs():
        for pattern in paragraph.files:
            segments = pattern.split("/")
            if len(segments) > depth + 1 and "*" not in segments[depth] and "?" not in segments[depth]:
                names.add(segments[depth])
    return sorted(names)


def expand(copyright_, path):
    segments = path.split("/")
    if "<any>" not in segments:
        return [path]
    depth = segments.index("<any>")
    return [p for name in folders_at(copyright_, depth)
            for p in expand(copyright_, "/".join(segments[:depth] + [name] + segments[depth + 1:]))]


def covering(path):
    try:
        copyright_ = read(path)
    except dep5.NotMachineReadableError as error:
        print(f"{path} is not machine-readable: {error}", file=sys.stderr)
        return 3
    for line in sys.stdin:
        obj, source = line.rstrip("\n").split("\t")
        for candidate in expand(copyright_, source):
            paragraph = copyright_.find_files_paragraph(candidate)
            if paragraph is None:
                print(f"{path} covers no {candidate} (of {obj})", file=sys.stderr)
                return 1
            print(f"{obj}\t{paragraph.license.synopsis}")
    return 0


def licence_names(synopsis):
    return [w for w in re.split(r"[\s,]+", synopsis) if w and w not in ("and", "or")]


def describe(path):
    copyright_ = read(path, strict=True)
    standalone = {p.license.synopsis for p in copyright_.all_license_paragraphs()}
    status = 0
    print(f"format\t{copyright_.header.format}")
    for paragraph in copyright_.all_files_paragraphs():
        synopsis = paragraph.license.synopsis
        if not paragraph.license.text.strip() and synopsis not in standalone:
            print(f"{path}: the licence {synopsis} of {paragraph.files} has no text", file=sys.stderr)
            status = 1
        holder = paragraph.copyright.strip().splitlines()[0]
        print(f"{' '.join(paragraph.files)}\t{synopsis}\t{holder}")
    return status


def general_paragraph(copyright_):
    for paragraph in copyright_.all_files_paragraphs():
        if paragraph.files == ("*",):
            return paragraph
    return None


def compare(path, name, source):
    ours = read(path, strict=True)
    prefix = name + "/"
    found = False
    status = 0
    try:
        theirs = read(source)
    except dep5.NotMachineReadableError:
        theirs = None
        with open(source, encoding="utf-8") as stream:
            text = flat(stream.read())
    for paragraph in ours.all_files_paragraphs():
        below = [f[len(prefix):] for f in paragraph.files if f.startswith(prefix)]
        if not below:
            continue
        found = True
        if theirs is None:
            # Free text: the holders and the licence's text must be the file's own words.
            parts = [flat(p) for p in re.split(r"\n\s*\.?\s*\n", paragraph.license.text)]
            for part in (flat(paragraph.copyright), *parts):
                if part not in text:
                    print(f"{source} does not say: {part[:80]}...", file=sys.stderr)
                    status = 1
            continue
        for file in below:
            own = general_paragraph(theirs) if file == "*" else theirs.find_files_paragraph(file)
            if own is None:
                print(f"{source} covers no {file}", file=sys.stderr)
                status = 1
            elif (flat(own.copyright), own.license.synopsis) != (flat(paragraph.copyright),
                                                                 paragraph.license.synopsis):
                print(f"{name}/{file}: {paragraph.license.synopsis} by {flat(paragraph.copyright)}, "
                      f"but {source} says {own.license.synopsis} by {flat(own.copyright)}", file=sys.stderr)
                status = 1
    if not found:
        print(f"{path} has no paragraph for {name}", file=sys.stderr)
        status = 1
    return status


def holders(path, name, source):
    ours = read(path, strict=True)
    try:
        theirs = read(source)
    except dep5.NotMachineReadableError:
        # Free text gives no path a paragraph of its own.
        return 0
    status = 0
    for line in sys.stdin:
        obj, source_path = line.rstrip("\n").split("\t")
        # A path "<any>" stands for is one the object may come from, which a pattern may
        # cover though there is no such file.
        guessed = "<any>" in source_path.split("/")
        for candidate in expand(theirs, source_path):
            own = theirs.find_files_paragraph(candidate)
            if own is None or guessed and candidate not in own.files:
                continue
            given = ours.find_files_paragraph(f"{name}/{candidate}")
            if given is None or (flat(given.copyright), given.license.synopsis) != (
                    flat(own.copyright), own.license.synopsis):
                found = "nothing" if given is None else f"{given.license.synopsis} by {flat(given.copyright)}"
                print(f"{obj}: {source} gives {candidate} {own.license.synopsis} by {flat(own.copyright)}, "
                      f"but {path} gives {name}/{candidate} {found}", file=sys.stderr)
                status = 1
    return status


def main(argv):
    commands = {"covering": (covering, 1), "describe": (describe, 1), "compare": (compare, 3),
                "holders": (holders, 3)}
    if len(argv) < 2 or argv[1] not in commands or len(argv) - 2 != commands[argv[1]][1]:
        print(__doc__, file=sys.stderr)
        return 2
    command, _ = commands[argv[1]]
    return command(*argv[2:])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
