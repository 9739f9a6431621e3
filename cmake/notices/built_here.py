"""Which of the packages linked in were built on this machine from Debian's source, not
published by Debian as binaries: the things of builds.table's [from source], which
scripts/build-from-source builds and scripts/install-tools installs."""
import os

from notices_error import NoticesError

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "builds.table")


def from_source_rows(path=TABLE):
    """The rows of the table's [from source], each a dict by the header's column names."""
    section, header, rows = None, None, []
    with open(path, encoding="utf-8") as stream:
        for line in stream:
            line = line.strip()
            if line.startswith("[") and line.endswith("]"):
                section = line[1:-1]
            elif section != "from source" or not line:
                continue
            elif line.startswith("#"):
                if "|" in line:
                    header = [cell.strip() for cell in line[1:].split("|")]
            elif header is None:
                raise NoticesError(f"{path}'s [from source] has a row before its header")
            else:
                rows.append(dict(zip(header, (cell.strip() for cell in line.split("|")))))
    return rows


def note(package, version, path=TABLE):
    """What the SBOM says of the package (as dpkg names it, package:arch) at the version
    installed, where it was built here; None where it is Debian's own binary package."""
    for row in from_source_rows(path):
        if row.get("thing") != package:
            continue
        if row.get("recipe") != "deb" or row.get("version") != version:
            raise NoticesError(f"{package} {version} is linked in, but {path} builds it from "
                               f"{row.get('source')} {row.get('version')} by the recipe "
                               f"{row.get('recipe')}: install what scripts/install-tools builds")
        return (f"built on this machine from Debian's source package {row['source']} "
                f"{version} (dpkg-buildpackage -a {package.rsplit(':', 1)[-1]}), not a "
                "binary package Debian published")
    return None
