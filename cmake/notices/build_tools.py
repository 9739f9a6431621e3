"""The tools that built the executable, by their Debian packages: the compiler proper and
the linker that the compiler runs, CMake, the tools that write the bytes of the release
files, as the record names them, and the package of every header and compiler program
that the link's check of them listed (cmake/link/build-inputs.cmake) that is named nowhere
else. A package that plays several parts is named once, with all of them; each is checked
against its own checksums."""
import os
import shutil
import subprocess

from notices_error import NoticesError


class Tool:
    """A Debian package of a build tool, and the parts it plays."""

    def __init__(self, package, roles):
        self.package, self.roles = package, roles

    @property
    def role(self):
        return ", ".join(self.roles)


def program_of_compiler(compiler, program):
    """The file of the program that the compiler runs."""
    done = subprocess.run([compiler, f"-print-prog-name={program}"], capture_output=True,
                          text=True, check=False)
    path = done.stdout.strip()
    if not os.path.isabs(path):
        path = shutil.which(path, path=os.environ.get("PATH", "")) or ""
    if not os.path.exists(path):
        raise NoticesError(f"{compiler} names no {program} that it runs")
    return path


def release_tool_file(tool):
    """The file the tool is: a command, as PATH finds it, or a file; stops, naming the
    tool, where there is none."""
    if os.path.isabs(tool):
        if not os.path.exists(tool):
            raise NoticesError(f"{tool}, which the release files are made with, is missing")
        return tool
    file = shutil.which(tool, path=os.environ.get("PATH", ""))
    if not file:
        raise NoticesError(f"{tool}, which the release files are made with, is not on PATH")
    return file


def build_inputs(path):
    """The (role, file) of each header and compiler program of the build, as the link's
    check of them wrote them, a line each, "<role>|<file>"; stops where it wrote none, or
    not as it writes them."""
    if not os.path.exists(path):
        raise NoticesError(f"The list of the build's headers and compilers, {path}, is missing: "
                           "the check before the link writes it")
    with open(path, encoding="utf-8", errors="surrogateescape") as stream:
        listed = [line.partition("|") for line in stream.read().split("\n") if line]
    if not listed or not all(role and separator and os.path.isabs(file)
                             for role, separator, file in listed):
        raise NoticesError(f"{path} lists no headers and compilers, each with its role and "
                           "its absolute path")
    return [(role, file) for role, _, file in listed]


def build_tools(dpkg, compiler, cmake, release_tools, inputs, linked):
    """The packages of the tools, in the order of their first part: the compiler, the
    linker, the build system, then each release tool, a {"tool", "role"} of the record,
    then each package of the inputs, (role, file) pairs, that neither these nor the
    packages linked in (their names given) name."""
    parts = [("the compiler", program_of_compiler(compiler, "cc1plus")),
             ("the linker", program_of_compiler(compiler, "ld")),
             ("the build system", cmake)]
    release_parts = [(entry["tool"], entry["role"], release_tool_file(entry["tool"]))
                     for entry in release_tools]
    dpkg.prefetch([file for _, file in parts] + [file for _, _, file in release_parts]
                  + [file for _, file in inputs])
    # Each input's package, found before any package is verified.
    input_packages = [(role, file, dpkg.package_of(file).package) for role, file in inputs]
    tools = {}

    def add(role, file):
        found = dpkg.package_of(file)
        dpkg.verify(found.package, f"{file}, {role},")
        if found.package not in tools:
            tools[found.package] = Tool(found, [role])
        elif role not in tools[found.package].roles:
            tools[found.package].roles.append(role)

    for role, file in parts:
        add(role, file)
    for tool, role, file in release_parts:
        dpkg.verify(dpkg.package_of(file).package, f"{tool} ({file})")
        add(role, file)
    named = set(tools) | set(linked)
    for role, file, package in input_packages:
        if package not in named:
            add(role, file)
    return list(tools.values())
