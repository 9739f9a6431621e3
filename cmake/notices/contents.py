"""Finds the code of others that the linker took into the executable, from its map, the
Debian package each object came from and the paragraph of that package's copyright file
that covers the object's source, and the tools that built it; makes the text of the four
files from them. The build's facts come from its record."""
import json
import os
import re

from license_expression import get_spdx_licensing

import built_here
import components
import licences
import linked_objects
from build_tools import build_inputs, build_tools
from debian_packages import Dpkg
from notices_error import NoticesError
from write_copyright import copyright_text
from write_notices import notices_text
from write_sbom import purl, sbom_text


class Facts:
    """What the record says of the build, as the step needs it."""

    def __init__(self, record):
        self.record = read_record(record)
        get = self.get
        self.map_file, self.compiler, self.objdump = (
            get("map_file"), get("tools", "compiler"), get("tools", "objdump"))
        self.cmake, self.binary_dir, self.version = (
            get("tools", "cmake"), get("binary_dir"), get("version"))
        self.label, self.release_time, self.commit = (
            get("release", "label"), get("release", "time"), get("release", "commit"))
        self.licence_file, self.objects, self.release_tools = (
            get("licence_file"), get("objects"), get("release", "tools"))
        self.build_inputs = get("build_inputs")

    def get(self, *path):
        value = self.record
        for name in path:
            if not isinstance(value, dict) or name not in value:
                raise NoticesError(f"The build's record has no {'.'.join(path)}")
            value = value[name]
        return "" if value is None else value


def read_record(path):
    if not os.path.exists(path):
        raise NoticesError(f"The build's record {path} is missing: configure the build again")
    with open(path, encoding="utf-8") as stream:
        try:
            record = json.load(stream)
        except ValueError as error:
            raise NoticesError(f"The build's record {path} is not a JSON object: {error}") from error
    if not isinstance(record, dict):
        raise NoticesError(f"The build's record {path} is not a JSON object")
    return record


class OwnLicence:
    """The licence of credit-banner itself, as the SBOM and the copyright file state it:
    the licence in LICENSE, by the SPDX identifier of its title, its holders from its
    copyright line, its text what follows."""

    def __init__(self, path):
        found = re.fullmatch(r"(MIT) License\n\nCopyright \(c\) [0-9]+ ([^\n]+)\n\n(.+)",
                             licences.read_text(path), re.DOTALL)
        if not found:
            raise NoticesError(f"{path} is not the MIT licence, with one copyright line")
        self.spdx, self.holders, self.text = found.groups()


class Linked:
    """A Debian package that gave the executable code, and what is known of it."""

    def __init__(self, found, objects):
        self.__dict__.update(found.__dict__)
        self.objects = objects
        found_component = components.component_of(self.source)
        if found_component is None:
            raise NoticesError(f"{self.package} (source package {self.source}) is linked into "
                               "credit-banner, but its licence is not known: add it to the "
                               f"components of {components.__file__}")
        self.component, self.role = found_component
        self.copyright_file = f"/usr/share/doc/{self.name}/copyright"
        # The upstream version: the Debian one without its epoch and revision.
        self.upstream_version = re.sub(r"^[0-9]+:|-[^-]*$", "", self.version)
        self.purl = purl(self.name, self.version, self.arch)
        self.built_here = built_here.note(self.package, self.version)
        self.licence, self.stanzas = "", []


def check_facts(facts):
    if not re.fullmatch(r"[0-9]+", str(facts.release_time)):
        raise NoticesError("The release time must be a whole number of seconds, not "
                           f"'{facts.release_time}'")
    if not re.fullmatch(r"[0-9a-f]*", facts.commit) or len(facts.commit) not in (0, 40, 64):
        raise NoticesError("The release's commit must be a git commit's full hash, or empty, "
                           f"not '{facts.commit}'")


def executable_licence(own, packages):
    """The licence of the executable as a whole: the program's own, and each term of the
    licence of each component linked in, once each; every identifier one SPDX lists, or
    one of the project's own (LicenseRef-)."""
    terms = [own.spdx]
    for linked in packages:
        terms += linked.licence.split(" AND ")
    expression = " AND ".join(dict.fromkeys(terms))
    info = get_spdx_licensing().validate(expression)
    unknown = [s for s in info.invalid_symbols if not s.startswith("LicenseRef-")]
    if unknown:
        raise NoticesError(f"The licence of credit-banner, {expression}, names what SPDX does "
                           f"not list: {', '.join(unknown)}")
    return expression


def make(record):
    """The text of each of the four files, by name."""
    facts = Facts(record)
    check_facts(facts)
    inputs = build_inputs(facts.build_inputs)
    dpkg = Dpkg()
    own = OwnLicence(facts.licence_file)

    # The objects taken from each Debian package, and what is known of the package.
    by_package = {}
    found_of_file = {}
    sources = {}
    for obj in linked_objects.linked_objects(facts.map_file, facts.binary_dir, facts.objects):
        file = obj.split("(", 1)[0]
        if file not in found_of_file:
            sources.update(linked_objects.object_sources(facts.objdump, file))
            found_of_file[file] = dpkg.package_of(file)
            by_package.setdefault(found_of_file[file].package,
                                  (found_of_file[file], [], []))[1].append(file)
        by_package[found_of_file[file].package][2].append(obj)

    packages = []
    for name in sorted(by_package):
        found, files, objects = by_package[name]
        linked = Linked(found, objects)
        if not os.path.exists(linked.copyright_file):
            raise NoticesError(f"{linked.package} is linked into credit-banner, but its "
                               f"copyright file {linked.copyright_file} is missing")
        dpkg.verify(linked.package, f"{', '.join(files)}, linked into credit-banner,")
        linked.licence, linked.stanzas = licences.find_licences(
            linked.package, linked.component, linked.copyright_file, objects, sources)
        packages.append(linked)

    tools = build_tools(dpkg, facts.compiler, facts.cmake, facts.release_tools,
                        inputs, [linked.package for linked in packages])
    return {
        "THIRD-PARTY-NOTICES.txt": notices_text(facts.label, packages, licences.read_text),
        "credit-banner.cdx.json": sbom_text(facts, own, packages, tools),
        "copyright": copyright_text(own, packages),
        "licence": executable_licence(own, packages) + "\n",
    }
