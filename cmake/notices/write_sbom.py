"""Writes the CycloneDX 1.6 SBOM: the program, with its licence and the commit it was built
from, each package linked into it, and the tools that built it."""
import datetime
from urllib.parse import quote

import styled_json
from notices_error import NoticesError


def purl(name, version, arch):
    """The package URL of a Debian package, in its canonical form: letters, digits, ".-_~"
    and ":" stand as they are, every other byte is percent-encoded."""
    return (f"pkg:deb/debian/{quote(name, safe=':')}@{quote(version, safe=':')}"
            f"?arch={quote(arch, safe=':')}")


def checked(**fields):
    """The object of the fields, every one a non-empty string."""
    for name, value in fields.items():
        if not value:
            raise NoticesError(f"The SBOM's {name} would have no value")
    return fields


def sbom_text(facts, own, packages, tools):
    timestamp = datetime.datetime.fromtimestamp(int(facts.release_time), datetime.timezone.utc)
    product = checked(**{"type": "application", "bom-ref": "credit-banner",
                         "name": "credit-banner", "version": facts.label,
                         "copyright": own.holders})
    product["licenses"] = [{"license": checked(id=own.spdx)}]
    # The commit of the source tree, so that anyone can check it out and rebuild; a tree
    # that differs from it is built from the commit, not as it.
    if facts.commit:
        product["pedigree"] = {"commits": [checked(uid=facts.commit)]}
        if facts.label != facts.version:
            product["pedigree"]["notes"] = (f"{facts.label} is built from commit {facts.commit} "
                                            "with changes to its tracked files that were not "
                                            "committed")
    components = []
    for linked in packages:
        component = checked(**{"type": "library", "bom-ref": linked.package,
                               "name": linked.component, "version": linked.upstream_version,
                               "purl": linked.purl})
        component["licenses"] = [checked(expression=linked.licence)]
        if linked.built_here:
            component["description"] = linked.built_here
        components.append(component)
    dependencies = [{"ref": "credit-banner", "dependsOn": [p.package for p in packages]}]
    dependencies += [checked(ref=linked.package) for linked in packages]

    # The tools that built it, with the C library's package among them.
    built_with = [checked(**{"type": "application", "bom-ref": f"build-tool:{tool.package.package}",
                             "name": tool.package.name, "version": tool.package.version,
                             "description": tool.role,
                             "purl": purl(tool.package.name, tool.package.version,
                                          tool.package.arch)})
                  for tool in tools]
    built_with += [checked(**{"type": "library", "bom-ref": f"build-tool:{linked.package}",
                              "name": linked.name, "version": linked.version,
                              "description": f"the {linked.role}", "purl": linked.purl})
                   for linked in packages if linked.role == "C library"]
    bom = {
        "$schema": "http://cyclonedx.org/schema/bom-1.6.schema.json",
        "bomFormat": "CycloneDX", "specVersion": "1.6", "version": 1,
        "metadata": {"timestamp": timestamp.strftime("%Y-%m-%dT%H:%M:%SZ"),
                     "component": product},
        "components": components, "dependencies": dependencies,
        "formulation": [{"bom-ref": "build", "components": built_with}],
    }
    return styled_json.dumps(bom) + "\n"
