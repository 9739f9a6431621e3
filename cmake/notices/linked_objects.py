"""Reads which objects the linker took into the executable, from its map, and which source
file each one was compiled from, where the object names it."""
import os
import re
import subprocess

from notices_error import NoticesError


def linked_objects(map_file, build_dir, own_objects):
    """The objects the linker took in besides the build's own (the objects of the
    executable's sources, whole or as members of the archive CMake makes of them in the
    build folder): each object file it loaded whole, as its path, and each archive member,
    as "<archive>(<member>)". Paths are as the linker found them, from the folder it ran
    in, where the map is, and so are relative ones. An input that is not there stops the
    step: nothing the map names goes unaccounted for."""
    if not os.path.exists(map_file):
        raise NoticesError(f"The linker's map {map_file} is missing: the executable was "
                           "linked without it")
    link_dir = os.path.dirname(map_file)
    build_dir = os.path.realpath(build_dir)
    own_files = [os.path.realpath(o) for o in own_objects]
    own_names = [os.path.basename(o) for o in own_files]
    with open(map_file, encoding="utf-8", errors="surrogateescape") as stream:
        lines = stream.read().splitlines()
    objects = []
    for line in lines:
        load = re.fullmatch(r"LOAD (.+)", line)
        member_line = re.match(r"([^ \t(]+\.a)\(([^()]+)\)", line)
        if load:
            file, member = load.group(1), ""
            # What the linker makes itself (ARM's and POWER's branch stubs, a Windows
            # executable's import tables) is no input; an archive that is loaded gives
            # only the members listed apart.
            if file in ("linker stubs", "dll stuff") or file.endswith(".a"):
                continue
        elif member_line:
            # A member the linker took from an archive, at the start of a line of its own,
            # as the map lists them first (an archive's path with a blank in it is not
            # read). The map's headings are in the linker's language, and are not read.
            file, member = member_line.groups()
        else:
            continue
        file = os.path.join(link_dir, file)
        if not os.path.exists(file):
            raise NoticesError(f"The linker's map {map_file} names {file} as an input of "
                               "credit-banner, which is not there")
        file = os.path.realpath(file)
        if not member:
            if file not in own_files:
                objects.append(file)
        elif not (file.startswith(build_dir + "/") and member in own_names):
            objects.append(f"{file}({member})")
    objects = list(dict.fromkeys(objects))
    if not objects:
        raise NoticesError(f"The linker's map {map_file} names no object from the toolchain")
    return objects


def object_sources(objdump, file):
    """The source file that each object of the file (an object file, or every member of an
    archive) was compiled from, as its debugging information names it, relative to the top
    of its source tree; objects without it are left out."""
    done = subprocess.run([objdump, "--dwarf=info", "--dwarf-depth=1", file],
                          capture_output=True, text=True, errors="surrogateescape", check=False)
    if done.returncode != 0:
        raise NoticesError(f"{objdump} cannot read {file} (status {done.returncode}): "
                           f"{done.stderr}")
    sources = {}
    current = ""
    in_unit = False
    for line in done.stdout.split("\n"):
        heading = re.match(r"(.*):[ \t]+file format ", line)
        name = re.search(r"DW_AT_name[^:]*:( \([^)]*\):)? (.+)$", line)
        if heading:
            # A member is named alone, an object file by the path objdump was given.
            current = heading.group(1)
            if current != file:
                current = f"{file}({current})"
            in_unit = False
        elif "DW_TAG_compile_unit" in line:
            in_unit = True
        elif in_unit and name:
            sources[current] = re.sub(r"^\./", "", name.group(2))
            in_unit = False
    return sources
