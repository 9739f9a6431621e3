"""Finds the Debian package that installed a file, with dpkg-query, checking each field it
prints before anything is made of it, and checks a package's files against the package's
own checksums, with dpkg --verify. dpkg's own database is read: DPKG_ADMINDIR and
DPKG_ROOT are not passed on."""
import os
import re
import shutil
import subprocess

from notices_error import NoticesError

# What each field must look like, after Debian policy: a package's name, a version
# (epoch, upstream version, Debian revision) and an architecture.
NAME_PATTERN = r"[a-z0-9][a-z0-9+.-]+"
VERSION_PATTERN = r"([0-9]+:)?[0-9][A-Za-z0-9.+~-]*"
ARCHITECTURE_PATTERN = r"[a-z0-9][a-z0-9-]*"


class Package:
    """A package as dpkg-query names it (with an architecture where several may be
    installed), and its fields."""

    def __init__(self, package, name, version, arch, source):
        self.package, self.name, self.version, self.arch, self.source = (
            package, name, version, arch, source)


class Dpkg:
    """Asks dpkg-query and dpkg, as PATH finds them, and keeps what they said."""

    def __init__(self):
        self.environment = {k: v for k, v in os.environ.items()
                            if k not in ("DPKG_ADMINDIR", "DPKG_ROOT")}
        self.tools = {}
        for tool in ("dpkg-query", "dpkg"):
            self.tools[tool] = shutil.which(tool, path=os.environ.get("PATH", ""))
            if not self.tools[tool]:
                raise NoticesError(
                    f"{tool} is not on PATH: the Debian package of each file of the toolchain "
                    "and of each tool is read from dpkg's database, on a Debian system")
        self.holders = {}
        self.said = {}
        self.fields = {}
        self.verified = set()

    def run(self, tool, *arguments):
        done = subprocess.run([self.tools[tool], *arguments], env=self.environment,
                              capture_output=True, text=True, errors="surrogateescape",
                              check=False)
        return done.returncode, done.stdout, done.stderr

    def search(self, paths):
        """Asks once which packages installed each path, and keeps, for each, those whose
        line names exactly that path ("<package>: <path>"), diversions aside."""
        status, found, errors = self.run("dpkg-query", "--search", *paths)
        lines = [line for line in found.split("\n")
                 if ": " in line and not line.startswith("diversion by ")]
        for path in paths:
            self.holders[path] = [line.split(": ", 1)[0] for line in lines
                                  if line.split(": ", 1)[1] == path]
            self.said[path] = f"(status {status}) {found}{errors}"

    def show(self, packages):
        """Asks once for the version, architecture and source package of each package."""
        line_format = "version=${Version}\\narch=${Architecture}\\nsource=${source:Package}\\n"
        if len(packages) > 1:
            line_format = "package=${binary:Package}\\n" + line_format
        status, fields, errors = self.run("dpkg-query", "--show", f"--showformat={line_format}",
                                          *packages)
        if status != 0:
            raise NoticesError(f"dpkg-query cannot show the package {' '.join(packages)} "
                               f"(status {status}): {errors}")
        if len(packages) == 1:
            self.fields[packages[0]] = fields
            return
        for block in re.findall(r"package=[^\n]*\n(?:[^p][^\n]*\n)*", fields):
            self.fields[block.split("\n", 1)[0][len("package="):]] = block

    def prefetch(self, files):
        """Asks about all the files at once, which package_of then finds kept."""
        paths = list(dict.fromkeys(p for file in files for p in candidates(file)))
        self.search(paths)
        packages = []
        for path in paths:
            holders = self.holders[path]
            if len(holders) == 1 and re.fullmatch(r"[a-z0-9][a-z0-9+.:-]+", holders[0]):
                packages.append(holders[0])
        packages = list(dict.fromkeys(packages))
        if packages:
            self.show(packages)

    def package_of(self, file):
        """The Debian package that holds the file; stops, naming the file or the package
        and what is wrong."""
        paths = candidates(file)
        if paths[0] not in self.holders:
            self.search(paths)
        said = ""
        holders = []
        for path in paths:
            holders = self.holders[path]
            said += self.said[path]
            if len(holders) == 1:
                break
        if len(holders) != 1:
            raise NoticesError(f"No Debian package holds {paths[0]}, as dpkg-query says: {said}")
        package = holders[0]
        match = re.fullmatch(f"({NAME_PATTERN})(:{ARCHITECTURE_PATTERN})?", package)
        if not match:
            raise NoticesError(f"dpkg-query names '{package}' as the package that holds "
                               f"{paths[0]}, which is not the name of a Debian package")
        if package not in self.fields:
            self.show([package])
        fields = {}
        for field in ("version", "arch", "source"):
            found = re.search(f"(?:^|\n){field}=([^\n]*)\n", self.fields[package])
            if not found:
                raise NoticesError(f"dpkg-query printed no {field} of the package {package}: "
                                   f"'{self.fields[package]}'")
            fields[field] = found.group(1)
        # A Debian revision is never empty.
        for field, name, pattern in (("version", "version", VERSION_PATTERN + r"(?<!-)"),
                                     ("arch", "architecture", ARCHITECTURE_PATTERN),
                                     ("source", "source package", NAME_PATTERN)):
            if not re.fullmatch(pattern, fields[field]):
                raise NoticesError(f"dpkg-query gives the package {package} the {name} "
                                   f"'{fields[field]}', which is empty or malformed")
        return Package(package, match.group(1), fields["version"], fields["arch"],
                       fields["source"])

    def verify(self, package, what):
        """Stops, naming what the file is to the step, unless every file of the package
        but its conffiles is as the package installed it. Each package is verified once."""
        if package in self.verified:
            return
        status, report, errors = self.run("dpkg", "--verify", package)
        lines = [line for line in report.split("\n")
                 if line and not re.match(r".{9} c ", line)]
        if status != 0 or errors or lines:
            listed = "\n  ".join(lines)
            raise NoticesError(f"{what} is not what the Debian package {package} installed: "
                               f"dpkg --verify {package} (status {status}) says\n  {listed}{errors}")
        self.verified.add(package)


def candidates(file):
    """The paths by which dpkg may know the file: its real path, and where /bin, /lib and
    the like are links into /usr, the other one that names the same file."""
    real = os.path.realpath(file)
    twin = real[len("/usr"):] if real.startswith("/usr/") else "/usr" + real
    paths = [real]
    if os.path.exists(twin) and os.path.realpath(twin) == real:
        paths.append(twin)
    return paths
