#!/usr/bin/python3
"""Says whether a source tree holds exactly the files of its commit, by their content.

  source-tree.py checkout GIT DIR COMMIT
      DIR is a checkout, COMMIT the commit it has checked out: compares each file of the
      commit's tree with the file in DIR, by hashing the file's bytes as git hashes a blob,
      so that nothing git's index says (assume-unchanged, skip-worktree, file times) and
      nothing git converts (filters, line ends) hides a change.
  source-tree.py record COMMIT GIT [OPTION...]
      Prints, as JSON, the record that the source release of COMMIT carries: the commit
      object itself and every entry of its tree, marked with whether git archive, run as
      GIT [OPTION...] archive, exports it.
  source-tree.py export DIR COMMIT TIME
      DIR is an unpacked source release, which records COMMIT and TIME: checks that its
      record is that commit's (the commit's name is the hash of the object the record
      holds, whose tree is the hash of the entries it lists, whose committer time is TIME)
      and that each exported file is the entry's blob.

checkout and export print one line for each file that differs from the commit, and nothing
where the tree is the commit's. Any of them fails, saying why, where it cannot tell.
git runs on the tree alone, with none of the caller's GIT_* variables and with replace
objects off: a replaced commit is not the commit.
"""

import hashlib
import io
import json
import os
import stat
import subprocess
import sys
import tarfile

RECORD = "cmake/configure/exported-tree.json"
EXPORTED_COMMIT = "cmake/configure/exported-commit.txt"


class Unknown(Exception):
    """The tree cannot be compared with its commit."""


def git(command, directory, *arguments):
    environment = {k: v for k, v in os.environ.items() if not k.startswith("GIT_")}
    environment["GIT_NO_REPLACE_OBJECTS"] = "1"
    done = subprocess.run(
        [*command, "-C", directory, *arguments],
        env=environment,
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        check=False,
    )
    if done.returncode != 0:
        raise Unknown(
            f"git {' '.join(arguments)} failed ({done.returncode}): "
            + done.stderr.decode(errors="replace").strip()
        )
    return done.stdout


def object_hash(kind, content, digits):
    """The name git gives an object of the given kind and bytes, in a repository whose
    names have the given number of hexadecimal digits (40: SHA-1, 64: SHA-256)."""
    algorithm = {40: hashlib.sha1, 64: hashlib.sha256}.get(digits)
    if algorithm is None:
        raise Unknown(f"an object's name has {digits} digits, neither SHA-1's nor SHA-256's")
    return algorithm(b"%s %d\0" % (kind.encode(), len(content)) + content).hexdigest()


def tree_entries(command, directory, commit):
    """Each entry of the commit's tree, as (mode, object, path)."""
    listing = git(command, directory, "ls-tree", "-r", "-z", "--full-tree", commit)
    entries = []
    for line in listing.split(b"\0"):
        if not line:
            continue
        head, _, path = line.partition(b"\t")
        mode, _, name = head.decode().split(" ")
        entries.append((mode, name, os.fsdecode(path)))
    return entries


def file_difference(directory, mode, name, path):
    """Why the file at path in directory is not the blob of the given mode and name, or
    None where it is."""
    full = os.path.join(directory, path)
    try:
        status = os.lstat(full)
    except FileNotFoundError:
        return "deleted"
    if mode == "120000":
        if not stat.S_ISLNK(status.st_mode):
            return "no longer a symbolic link"
        content = os.fsencode(os.readlink(full))
    elif mode in ("100644", "100755"):
        if not stat.S_ISREG(status.st_mode):
            return "no longer a regular file"
        if bool(status.st_mode & stat.S_IXUSR) != (mode == "100755"):
            return f"its mode is {stat.filemode(status.st_mode)}, not the commit's {mode}"
        with open(full, "rb") as file:
            content = file.read()
    else:
        return f"an entry of mode {mode} (a submodule, say), whose content is not compared"
    if object_hash("blob", content, len(name)) != name:
        return "its content differs"
    return None


def checkout(command, directory, commit):
    entries = tree_entries(command, directory, commit)
    differences = []
    for mode, name, path in entries:
        why = file_difference(directory, mode, name, path)
        if why:
            differences.append(f"{path}: {why}")
    committed = {path for _, _, path in entries}
    index = git(command, directory, "ls-files", "-z", "--cached")
    for path in sorted({os.fsdecode(p) for p in index.split(b"\0") if p} - committed):
        differences.append(f"{path}: tracked, but not in the commit")
    return differences


def record(commit, command):
    directory = os.getcwd()
    commit = git(command, directory, "rev-parse", "--verify", commit + "^{commit}").decode().strip()
    stream = git(command, directory, "archive", "--format=tar", commit)
    with tarfile.open(fileobj=io.BytesIO(stream)) as archive:
        exported = {member.name for member in archive.getmembers() if member.isfile() or member.issym()}
    entries = [
        {"path": path, "mode": mode, "object": name, "exported": path in exported}
        for mode, name, path in tree_entries(command, directory, commit)
    ]
    commit_object = git(command, directory, "cat-file", "commit", commit).decode()
    return {"commit": commit, "object": commit_object, "entries": entries}


def tree_hash(entries, digits):
    """The name of the tree that holds exactly the given entries (mode, object, path), as
    git builds it: each folder a tree of its own, its entries in git's order."""
    folders = {"": {}}
    for mode, name, path in entries:
        parts = path.split("/")
        for depth in range(1, len(parts)):
            folder = "/".join(parts[:depth])
            if folder not in folders:
                folders[folder] = {}
                folders["/".join(parts[: depth - 1])][parts[depth - 1]] = ("40000", folder)
        folders["/".join(parts[:-1])][parts[-1]] = (mode, name)

    def name_of(folder):
        content = b""
        # git orders a folder's entries by name, a folder's name read as if it ended in "/".
        for leaf, (mode, value) in sorted(
            folders[folder].items(),
            key=lambda item: os.fsencode(item[0]) + (b"/" if item[1][0] == "40000" else b""),
        ):
            if mode == "40000":
                value = name_of(value)
            content += b"%s %s\0" % (mode.encode(), os.fsencode(leaf)) + bytes.fromhex(value)
        return object_hash("tree", content, digits)

    return name_of("")


def export(directory, commit, time):
    try:
        with open(os.path.join(directory, RECORD), encoding="utf-8") as file:
            recorded = json.load(file)
        commit_object = recorded["object"]
        entries = [(e["mode"], e["object"], e["path"], e["exported"]) for e in recorded["entries"]]
    except FileNotFoundError:
        return [f"{RECORD}: missing, so the files cannot be compared with the commit's"]
    except (ValueError, KeyError, TypeError) as error:
        return [f"{RECORD}: not the record of a commit's tree ({error!r})"]
    digits = len(commit)
    if recorded.get("commit") != commit or object_hash("commit", commit_object.encode(), digits) != commit:
        return [f"{RECORD}: holds another commit than {commit}"]
    lines = commit_object.split("\n")
    header = lines[: lines.index("")] if "" in lines else lines
    trees = [line[5:] for line in header if line.startswith("tree ")]
    committers = [line.split(" ")[-2] for line in header if line.startswith("committer ")]
    if committers != [time]:
        return [f"{RECORD}: commit {commit} was made at {committers}, not at {time}"]
    if trees != [tree_hash([e[:3] for e in entries], digits)]:
        return [f"{RECORD}: lists other files than commit {commit} holds"]
    differences = []
    for mode, name, path, exported in entries:
        if not exported:
            continue
        if path == EXPORTED_COMMIT:
            with open(os.path.join(directory, path), encoding="utf-8", errors="replace") as file:
                if file.read() != f"{commit} {time}\n":
                    differences.append(f"{path}: its content differs")
            continue
        why = file_difference(directory, mode, name, path)
        if why:
            differences.append(f"{path}: {why}")
    return differences


def main(arguments):
    try:
        if len(arguments) == 4 and arguments[0] == "checkout":
            lines = checkout([arguments[1]], arguments[2], arguments[3])
        elif len(arguments) >= 3 and arguments[0] == "record":
            json.dump(record(arguments[1], arguments[2:]), sys.stdout, indent=1, sort_keys=True)
            sys.stdout.write("\n")
            return 0
        elif len(arguments) == 4 and arguments[0] == "export":
            lines = export(arguments[1], arguments[2], arguments[3])
        else:
            print(__doc__, file=sys.stderr)
            return 2
    except (Unknown, OSError, UnicodeError) as error:
        print(f"source-tree.py: {error}", file=sys.stderr)
        return 1
    for line in lines:
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
