#!/usr/bin/env python3
"""Seeds for a fuzz campaign from the fixture notes: every composite value
of every note (the items of one name joined, a pad byte after a value of odd
length) as an input of the entry points that take stored records ("records",
"edit" and "edit_exported"). Written into the build folder only, never into the
repository.
Usage: fuzz_fixture_seeds.py FIXTURE_FOLDER OUTPUT_FOLDER"""
import glob
import json
import os
import sys


def composites(root):
    for note_json in sorted(glob.glob(os.path.join(root, '*', '*', 'note.json'))):
        folder = os.path.dirname(note_json)
        with open(note_json) as f:
            note = json.load(f)
        values = {}
        for item in note.get('items', []):
            if item.get('type') != 1 or 'file' not in item:
                continue
            with open(os.path.join(folder, item['file']), 'rb') as f:
                data = f.read()
            joined = values.setdefault(item['name'], bytearray())
            if len(joined) % 2:
                joined.append(0)
            joined += data
        label = os.path.relpath(folder, root).replace(os.sep, '-')
        for name, data in values.items():
            yield label + '-' + ''.join(c if c.isalnum() else '_' for c in name), bytes(data)


def main():
    root, out = sys.argv[1], sys.argv[2]
    for entry in ('records', 'edit', 'edit_exported'):
        os.makedirs(os.path.join(out, entry), exist_ok=True)
    for index, (label, data) in enumerate(composites(root)):
        with open(os.path.join(out, 'records', label), 'wb') as f:
            f.write(bytes([index % 256]) + data)
        with open(os.path.join(out, 'edit', label), 'wb') as f:
            f.write(bytes([index % 5, index % 3]) + data)
        # The items byte, then four calls: AppendText on everything, Remove on
        # the second text, InsertParagraph on the first paragraph and
        # AppendTable on the first cell of the first table.
        with open(os.path.join(out, 'edit_exported', label), 'wb') as f:
            f.write(bytes([index % 3, 0, 0, 1, 11, 2, 0, 4, 3, 1, 5, 7, index % 256]) + data)


if __name__ == '__main__':
    main()
