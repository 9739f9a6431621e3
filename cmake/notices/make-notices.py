#!/usr/bin/python3
"""The notices step, run each time the executable is linked: reads the build's record
(RECORD) and writes into OUTPUT_DIR
  THIRD-PARTY-NOTICES.txt  the licence notices of the code of others linked in,
  credit-banner.cdx.json   a CycloneDX SBOM of the program, that code and its build tools,
  copyright                a Debian copyright file, in the machine-readable format, of the
                           program and that code,
  licence                  the SPDX expression of the licences of all that the executable
                           holds, on one line: the .rpm's License and the image's say it.
They are made under temporary names, and put in place only when all four are made, so that
whatever fails leaves none of them, and no earlier run's either."""
import sys

sys.dont_write_bytecode = True

import os
import shutil
import tempfile

from notices_error import NoticesError

FILES = ("THIRD-PARTY-NOTICES.txt", "credit-banner.cdx.json", "copyright", "licence")


def failed():
    print("The notices step failed, as it says above: the licence notices, SBOM and copyright "
          "file of credit-banner cannot be made, and neither can its build.", file=sys.stderr)
    return 1


def main(argv):
    if len(argv) != 3:
        print(f"usage: {argv[0]} RECORD OUTPUT_DIR", file=sys.stderr)
        return 2
    record, output_dir = argv[1:]
    os.makedirs(output_dir, exist_ok=True)
    for name in FILES:
        try:
            os.remove(os.path.join(output_dir, name))
        except FileNotFoundError:
            pass
    # objdump, dpkg-query and the compiler are read as they write in English.
    os.environ["LC_ALL"] = "C"
    scratch = tempfile.mkdtemp(prefix=".partial-", dir=output_dir)
    try:
        try:
            # Imported here, so that a missing module fails as every other cause does.
            import contents
            written = contents.make(record)
        except ImportError as error:
            print(f"{error}: builds.table names the Debian package of each module the step "
                  "needs", file=sys.stderr)
            return failed()
        except (NoticesError, OSError) as error:
            print(error, file=sys.stderr)
            return failed()
        for name in FILES:
            with open(os.path.join(scratch, name), "w", encoding="utf-8",
                      errors="surrogateescape", newline="") as stream:
                stream.write(written[name])
        for name in FILES:
            os.replace(os.path.join(scratch, name), os.path.join(output_dir, name))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
