#!/usr/bin/python3
"""Reads a release file back for the packaging step, with readers that did not write it:
Python's own tarfile, gzip and zipfile, python3-debian's debfile for a .deb, and
python3-rpm for an .rpm.

  read-back.py FORMAT FILE

FORMAT is tar.gz, zip, deb or rpm. Prints what it read as one JSON object:
  "entries"       each entry, in the file's order, as "<path> <type and mode> <owner>
                  <time>"; a folder's path ends with "/". The owner is "<uid>/<gid>", with
                  " <user>/<group>" after it where the entry names them; "-" in a zip,
                  which keeps none (and "extra=<hex>" where it keeps extra fields); the
                  time in seconds since 1970, UTC.
  "files"         the bytes of each regular file, as "<sha256> <path>".
  "fields"        each field of a .deb's control file, and the names of its members and
                  its format; an .rpm's tags; a tarball's and a zip's pax headers and
                  comment, where it has them.
  "control_entries", "control_files"
                  as "entries" and "files", for the .deb's control archive.
Fails, saying why, where a reader finds the file malformed.
"""
import calendar
import gzip
import hashlib
import io
import json
import stat
import sys
import tarfile
import zipfile

TYPES = {tarfile.DIRTYPE: "d", tarfile.REGTYPE: "-", tarfile.AREGTYPE: "-", tarfile.SYMTYPE: "l",
         tarfile.LNKTYPE: "h", tarfile.CHRTYPE: "c", tarfile.BLKTYPE: "b", tarfile.FIFOTYPE: "p"}


def mode_string(kind, mode):
    return kind + stat.filemode(mode & 0o7777)[1:]


class Listing:
    """What a reader found in the file, as read-back.py prints it."""

    def __init__(self):
        self.found = {"entries": [], "files": [], "control_entries": [], "control_files": [],
                      "fields": {}}

    def field(self, name, value):
        self.found["fields"][name] = str(value)

    def entry(self, part, text):
        self.found[part + "entries"].append(text)

    def file(self, part, text):
        self.found[part + "files"].append(text)


def tar_entries(archive, listing, part=""):
    """Lists the entries and files of an open tarfile, as the given part of the file."""
    if archive.pax_headers:
        listing.field("pax", " ".join(sorted(archive.pax_headers)))
    for member in archive.getmembers():
        kind = TYPES.get(member.type, "?")
        path = member.name + ("/" if kind == "d" else "")
        owner = f"{member.uid}/{member.gid}"
        if member.uname or member.gname:
            owner += f" {member.uname}/{member.gname}"
        if member.pax_headers:
            owner += " pax=" + ",".join(sorted(member.pax_headers))
        listing.entry(part, f"{path} {mode_string(kind, member.mode)} {owner} {member.mtime}")
        if member.isfile():
            data = archive.extractfile(member).read()
            listing.file(part, f"{hashlib.sha256(data).hexdigest()} {path}")


def read_tarball(path, listing):
    with open(path, "rb") as stream:
        # The whole stream, every member of it: bytes after the last are an error.
        data = gzip.decompress(stream.read())
    with tarfile.open(fileobj=io.BytesIO(data), mode="r:") as archive:
        tar_entries(archive, listing)


def read_zip(path, listing):
    with zipfile.ZipFile(path) as archive:
        if archive.comment:
            listing.field("comment", archive.comment.hex())
        for info in archive.infolist():
            mode = info.external_attr >> 16
            kind = "d" if info.is_dir() else "-" if stat.S_ISREG(mode) else "?"
            if info.create_system != 3:
                kind = "?"
            owner = "-" if not info.extra else f"extra={info.extra.hex()}"
            time = calendar.timegm(info.date_time + (0, 0, 0))
            listing.entry("", f"{info.filename} {mode_string(kind, mode)} {owner} {time}")
            if kind == "-":
                # Read whole, so that zipfile checks its CRC and its local header.
                data = archive.read(info)
                listing.file("", f"{hashlib.sha256(data).hexdigest()} {info.filename}")


def read_deb(path, listing):
    from debian import debfile

    package = debfile.DebFile(path)
    listing.field("members", " ".join(package.getnames()))
    listing.field("format", package.version.decode("ascii", "replace"))
    for name, value in package.debcontrol().items():
        listing.field(name, value)
    tar_entries(package.control.tgz(), listing, "control_")
    tar_entries(package.data.tgz(), listing)


def read_rpm(path, listing):
    import rpm

    transactions = rpm.TransactionSet()
    # An unsigned package: its header and payload digests are still checked.
    transactions.setVSFlags(rpm._RPMVSF_NOSIGNATURES)
    package = rpm.fd.open(path)
    header = transactions.hdrFromFdno(package)
    for tag in ("name", "version", "release", "arch", "os", "license", "summary", "packager",
                "payloadformat", "payloadcompressor", "payloadflags"):
        listing.field(tag.upper(), header[tag] if header[tag] is not None else "")
    listing.field("REQUIRES", " ".join(header["requires"]))
    files = rpm.files(header)
    for entry in files:
        kind = "d" if stat.S_ISDIR(entry.mode) else "-" if stat.S_ISREG(entry.mode) else "?"
        name = entry.name + ("/" if kind == "d" else "")
        listing.entry("", f"{name} {mode_string(kind, entry.mode)} {entry.user}/{entry.group} "
                      f"{entry.mtime}")
    payload = files.archive(rpm.fd(package, "r", header["payloadcompressor"]))
    for entry in payload:
        if payload.hascontent():
            listing.file("", f"{hashlib.sha256(payload.read()).hexdigest()} {entry.name}")


def main(argv):
    readers = {"tar.gz": read_tarball, "zip": read_zip, "deb": read_deb, "rpm": read_rpm}
    if len(argv) != 3 or argv[1] not in readers:
        print(__doc__, file=sys.stderr)
        return 2
    listing = Listing()
    try:
        readers[argv[1]](argv[2], listing)
    except Exception as error:  # any reader's failure is the file's
        print(f"{argv[2]} cannot be read as a {argv[1]}: {type(error).__name__}: {error}",
              file=sys.stderr)
        return 1
    print(json.dumps(listing.found, indent=2))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
