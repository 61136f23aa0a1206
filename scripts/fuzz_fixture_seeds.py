#!/usr/bin/env python3
"""Seeds for a fuzz campaign from the fixture notes: every composite value
of every note (the items of one name joined, a pad byte after a value of odd
length) as an input of the entry points that take stored records ("records",
"edit", "edit_exported" and "actions"), and every note with all its items by
name as an input of "note_items". Written into the build folder only, never
into the repository.
Usage: fuzz_fixture_seeds.py FIXTURE_FOLDER OUTPUT_FOLDER"""
import glob
import json
import os
import struct
import sys

NOTE_CLASSES = {'document': 1, 'helpaboutdocument': 2, 'form': 4, 'subform': 4, 'page': 4, 'frameset': 4,
                'view': 8, 'folder': 8, 'icon': 16, 'acl': 64, 'helpindex': 128, 'helpusingdocument': 256,
                'filter': 512, 'agent': 512, 'sharedfield': 1024, 'replicationformula': 2048}
# The bits of the flags byte of note_items, in its order.
ITEM_FLAGS = ['sign', 'seal', 'summary', 'authors', 'names', 'placeholder', 'protected', 'readers']
# Action codes tried on every composite value in turn: text, paragraph,
# table, hotspot, graphic, attachment and field values and edits.
ACTIONS = [5, 7, 12, 29, 31, 33, 38, 41, 43, 47, 50, 56, 61, 65, 67, 74, 77, 81, 83, 87, 88, 89, 91, 95, 2304,
           2305, 2315, 2330, 2363, 2364, 2366, 2368, 2371, 2389, 2390, 2391, 2392, 2405, 2413, 2414, 2418,
           2421, 2431, 2436, 2807, 2816, 2822, 2823, 2824, 2827, 2828]


def notes(root):
    for note_json in sorted(glob.glob(os.path.join(root, '*', '*', 'note.json'))):
        folder = os.path.dirname(note_json)
        with open(note_json) as f:
            yield folder, json.load(f)


def item_value(folder, item):
    """An item's stored value after its type word, as the fixture loader
    makes it."""
    if 'file' in item:
        with open(os.path.join(folder, item['file']), 'rb') as f:
            return f.read()
    if 'text' in item:
        return item['text'].encode('utf-8')
    if 'texts' in item:
        texts = [t.encode('utf-8') for t in item['texts']]
        return struct.pack('<H', len(texts)) + b''.join(struct.pack('<H', len(t)) for t in texts) + b''.join(texts)
    return struct.pack('<d', item['number'])


def note_seed(folder, note, index):
    """A note_items input: the class word, the switches, the items."""
    data = struct.pack('<H', NOTE_CLASSES.get(note.get('class'), 1)) + bytes([index % 32])
    for item in note.get('items', []):
        value = item_value(folder, item)[:0xFFFF]
        flags = sum(1 << ITEM_FLAGS.index(f) for f in item.get('flags', []) if f in ITEM_FLAGS)
        data += item['name'].encode('utf-8') + b'\n' + bytes([flags]) + struct.pack('<HH', item['type'], len(value))
        data += value
    return data


def composites(root):
    for folder, note in notes(root):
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
    for entry in ('records', 'edit', 'edit_exported', 'actions', 'note_items'):
        os.makedirs(os.path.join(out, entry), exist_ok=True)
    for index, (folder, note) in enumerate(notes(root)):
        label = os.path.relpath(folder, root).replace(os.sep, '-')
        with open(os.path.join(out, 'note_items', label), 'wb') as f:
            f.write(note_seed(folder, note, index))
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
        # An action code, numbers 1 to 4, the chunk definition (an element
        # type, first or every one), three empty texts.
        code = ACTIONS[index % len(ACTIONS)]
        with open(os.path.join(out, 'actions', label), 'wb') as f:
            f.write(struct.pack('<HHHBBB', code, 0, 0, 0, 0, index % 256) + b'\n\n\n' + data)


if __name__ == '__main__':
    main()
