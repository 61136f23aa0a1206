#!/usr/bin/env python3
"""Reads the composite items of the fixture notes and writes, for each value
(every item of one name, in order), the plain text that a record stream makes:
paragraphs as CR LF, text with its zero bytes as CR LF, 0xFF as a blank and a
tab as one blank, and the first alternate text after a graphic in brackets.

usage: plain_text_reader.py <fixture folder> <output folder>
Writes <n>.txt per value and index.tsv with "n<TAB>note folder<TAB>item name".
"""
import json
import os
import sys

PARAGRAPH, PAB_REFERENCE, GRAPHIC = 129, 131, 153
TEXT, TEXT_RTL, ALT_TEXT = 0xFF85, 0xFFE4, 0xFFCA


def records(value):
    """(signature, record bytes) of a canonical record stream."""
    pos = 0
    while pos + 2 <= len(value):
        low, high = value[pos], value[pos + 1]
        if high == 0xFF:
            signature = 0xFF00 | low
            length = int.from_bytes(value[pos + 2:pos + 4], "little")
        elif high == 0:
            signature = low
            length = int.from_bytes(value[pos + 2:pos + 6], "little")
        else:
            signature, length = low, high
        if length < 2 or pos + length > len(value):
            return
        yield signature, value[pos:pos + length]
        pos += length + (length & 1)


def char_length(lead):
    """Bytes of one character of the platform's multibyte set."""
    if lead >= 0x20:
        return 1
    if 0x10 <= lead <= 0x14:
        return 3
    if lead in (0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x08, 0x0B, 0x0F):
        return 2
    return 1


def text_of(record):
    out = bytearray()
    text = record[8:]
    i = 0
    while i < len(text):
        n = min(char_length(text[i]), len(text) - i)
        if n > 1:
            out += text[i:i + n]
        elif text[i] == 0:
            out += b"\r\n"
        elif text[i] == 0xFF or text[i] == 0x09:
            out += b" "
        else:
            out.append(text[i])
        i += n
    return bytes(out)


def alt_text_after(stream, index):
    for signature, record in stream[index + 1:]:
        if signature in (TEXT, PARAGRAPH, PAB_REFERENCE):
            return None
        if signature == ALT_TEXT and len(record) >= 12:
            length = int.from_bytes(record[4:6], "little")
            if length:
                return record[12:12 + length]
    return None


def plain_text(stream):
    out = bytearray()
    for index, (signature, record) in enumerate(stream):
        if signature == PARAGRAPH:
            out += b"\r\n"
        elif signature in (TEXT, TEXT_RTL):
            out += text_of(record)
        elif signature == GRAPHIC:
            alt = alt_text_after(stream, index)
            if alt is not None:
                kept = bytes(b" "[0] if b == 0xFF else b for b in alt
                             if b == 0xFF or b == 0x20 or chr(b).isascii() and chr(b).isalnum())
                out += b"[" + kept + b"]"
    return bytes(out)


def main():
    root, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    folders = sorted(f"{source}/{note}" for source in os.listdir(root)
                     if os.path.isdir(os.path.join(root, source))
                     for note in os.listdir(os.path.join(root, source))
                     if os.path.exists(os.path.join(root, source, note, "note.json")))
    index_lines = []
    for folder in folders:
        with open(os.path.join(root, folder, "note.json"), encoding="utf-8") as f:
            note = json.load(f)
        values = {}
        for item in note["items"]:
            if item["type"] != 1 or "file" not in item:
                continue
            with open(os.path.join(root, folder, item["file"]), "rb") as f:
                data = f.read()
            values.setdefault(item["name"].lower(), (item["name"], []))[1].append(data)
        for name, parts in values.values():
            stream = [r for part in parts for r in records(part)]
            number = len(index_lines)
            with open(os.path.join(out_dir, f"{number}.txt"), "wb") as f:
                f.write(plain_text(stream))
            index_lines.append(f"{number}\t{folder}\t{name}")
    with open(os.path.join(out_dir, "index.tsv"), "w", encoding="utf-8") as f:
        f.write("\n".join(index_lines) + "\n")


if __name__ == "__main__":
    main()
