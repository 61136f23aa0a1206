#!/usr/bin/env python3
"""Independent reading and writing of ZIP files for the package tests.

  zip_check.py list ZIP          one line per entry, in directory order:
                                 name, method, internal and external
                                 attributes, then the data in hexadecimal,
                                 separated by tabs; the archive is tested
                                 (every CRC) first.
  zip_check.py make ZIP SPEC     writes ZIP from SPEC, one entry per line:
                                 name, "stored" or "deflated", data in
                                 hexadecimal, separated by tabs.
"""
import sys
import zipfile


def list_zip(path):
    with zipfile.ZipFile(path) as archive:
        bad = archive.testzip()
        if bad is not None:
            print("bad entry: " + bad, file=sys.stderr)
            return 1
        for info in archive.infolist():
            data = archive.read(info)
            print("\t".join([info.filename, str(info.compress_type), str(info.internal_attr),
                             str(info.external_attr), data.hex()]))
    return 0


def make_zip(path, spec):
    with zipfile.ZipFile(path, "w") as archive, open(spec, encoding="utf-8") as lines:
        for line in lines:
            line = line.rstrip("\n")
            if not line:
                continue
            name, method, data = line.split("\t")
            compression = zipfile.ZIP_STORED if method == "stored" else zipfile.ZIP_DEFLATED
            archive.writestr(name, bytes.fromhex(data), compress_type=compression)
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "list":
        return list_zip(argv[2])
    if len(argv) == 4 and argv[1] == "make":
        return make_zip(argv[2], argv[3])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
