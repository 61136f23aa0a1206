#!/usr/bin/env python3
"""Checks a ZIP of fixture resources against the fixture notes themselves.

  resource_entries.py ZIP FIXTURES

Each entry of ZIP is named "<note folder>/<item name>" ("$ImageData" or
"$FileData"). Its bytes must be the data of the segment records that follow
the first header record of that item (image: header 125, segments 124 with
10 bytes before their data; file: header 97, segments 96 with 18 bytes), as
read here from the note's stored values. Every image resource of the
fixtures and every file resource (flags with "g" or "=", none with "/") must
have its entry.
"""
import json
import os
import struct
import sys
import zipfile

KINDS = {"$ImageData": (125, 124, 10), "$FileData": (97, 96, 18)}


def stored_records(root, folder, item_name):
    note = json.load(open(os.path.join(root, folder, "note.json"), encoding="utf-8"))
    joined = b""
    for item in note["items"]:
        if item["name"] == item_name and "file" in item:
            if len(joined) % 2:
                joined += b"\0"
            joined += open(os.path.join(root, folder, item["file"]), "rb").read()
    return joined


def records(data):
    at = 0
    while at + 2 <= len(data):
        low, high = data[at], data[at + 1]
        if high == 0xFF:
            signature, length = struct.unpack_from("<HH", data, at)
        elif high == 0:
            signature, length = low, struct.unpack_from("<I", data, at + 2)[0]
        else:
            signature, length = low, high
        if length == 0 or at + length > len(data):
            return
        yield signature, data[at:at + length]
        at += length + (length & 1)


def expected_bytes(data, kind):
    header, segment, fixed = kind
    found = False
    result = b""
    for signature, record in records(data):
        if not found:
            found = signature == header
            continue
        if signature != segment:
            break
        size = struct.unpack_from("<H", record, 6)[0]
        result += record[fixed:fixed + size]
    return result


def resources(root):
    wanted = set()
    for source in sorted(os.listdir(root)):
        if not os.path.isdir(os.path.join(root, source)):
            continue
        for number in sorted(os.listdir(os.path.join(root, source))):
            folder = source + "/" + number
            path = os.path.join(root, folder, "note.json")
            if not os.path.exists(path):
                continue
            items = json.load(open(path, encoding="utf-8"))["items"]
            names = {item["name"] for item in items}
            flags = "".join(item.get("text", "") for item in items if item["name"] == "$Flags")
            if "$ImageData" in names:
                wanted.add(folder + "/$ImageData")
            if "$FileData" in names and ("g" in flags or "=" in flags) and "/" not in flags:
                wanted.add(folder + "/$FileData")
    return wanted


def main(zip_path, root):
    failures = []
    with zipfile.ZipFile(zip_path) as archive:
        if archive.testzip() is not None:
            failures.append("bad CRC")
        names = set(archive.namelist())
        for name in sorted(names):
            folder, item_name = name.rsplit("/", 1)
            expected = expected_bytes(stored_records(root, folder, item_name), KINDS[item_name])
            if archive.read(name) != expected:
                failures.append("%s: %d bytes, expected %d" % (name, len(archive.read(name)), len(expected)))
    for name in sorted(resources(root) - names):
        failures.append("missing " + name)
    for failure in failures:
        print(failure)
    print("%d entries checked" % len(names))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2]))
