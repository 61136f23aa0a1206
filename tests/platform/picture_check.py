#!/usr/bin/env python3
"""Reads pictures for the platform's picture tests, independently of the
code under test.

  picture_check.py decode IN OUT [IN OUT ...]
      Opens each picture with Pillow, writes its pixels as raw RGBA bytes to
      OUT and prints "WIDTH HEIGHT FORMAT" (one line per picture; "ERROR text"
      when Pillow cannot read it).
  picture_check.py bitmap RECORDS OUT [RECORDS OUT ...]
      Decodes each bitmap group (canonical records: header 149, segments 150,
      colour table 151, pattern table 152) by the layout the stand-in
      documents, writes raw RGBA to OUT and prints "WIDTH HEIGHT".
  picture_check.py make FORMAT WIDTH HEIGHT OUT [FORMAT WIDTH HEIGHT OUT ...]
      Writes test pictures (a colour gradient) in FORMAT (GIF, JPEG, PNG,
      BMP) with Pillow.
"""
import struct
import sys


def decode(pairs):
    from PIL import Image
    for src, out in pairs:
        try:
            with Image.open(src) as im:
                fmt = im.format
                im.load()
                rgba = im.convert("RGBA")
                with open(out, "wb") as f:
                    f.write(rgba.tobytes())
                print(rgba.width, rgba.height, fmt)
        except Exception as e:  # report, so the test shows what failed
            print("ERROR", str(e).replace("\n", " "))


def records(data):
    pos = 0
    while pos + 6 <= len(data):
        sig = data[pos]
        length = struct.unpack_from("<I", data, pos + 2)[0]
        yield sig, data[pos:pos + length]
        pos += length + (length & 1)


def bitmap(src, out):
    data = open(src, "rb").read()
    header, segments, colors, patterns = None, [], b"", b""
    for sig, rec in records(data):
        if sig == 149:
            header = rec
        elif sig == 150:
            segments.append(rec)
        elif sig == 151:
            colors = rec[6:]
        elif sig == 152:
            patterns = rec[6:]
    width, height = struct.unpack_from("<HH", header, 22)
    rows = []
    for seg in segments:
        lines, size = struct.unpack_from("<HH", seg, 14)
        code = seg[18:18 + size]
        pos = 0
        for _ in range(lines):
            row = []
            while len(row) < width:
                b = code[pos]
                n = b & 0x3F
                if b >> 6 == 0:
                    row += code[pos + 1:pos + 1 + n]
                    pos += 1 + n
                elif b >> 6 == 3:
                    row += [code[pos + 1]] * n
                    pos += 2
                else:
                    count, which = code[pos + 1], code[pos + 2]
                    row += list(patterns[24 * which:24 * which + 8]) * count
                    pos += 3
            rows.append(row)
    with open(out, "wb") as f:
        for row in rows:
            f.write(bytes(v for i in row for v in (colors[3 * i], colors[3 * i + 1], colors[3 * i + 2], 255)))
    print(width, height)


def make(fmt, width, height, out):
    from PIL import Image
    im = Image.new("RGB", (width, height))
    im.putdata([(x * 255 // max(1, width - 1), y * 255 // max(1, height - 1), 128)
                for y in range(height) for x in range(width)])
    im.save(out, fmt)
    print(width, height, fmt)


if __name__ == "__main__":
    if sys.argv[1] == "decode":
        args = sys.argv[2:]
        decode(zip(args[0::2], args[1::2]))
    elif sys.argv[1] == "make":
        args = sys.argv[2:]
        for i in range(0, len(args) - 3, 4):
            make(args[i], int(args[i + 1]), int(args[i + 2]), args[i + 3])
    elif sys.argv[1] == "bitmap":
        args = sys.argv[2:]
        for src, out in zip(args[0::2], args[1::2]):
            bitmap(src, out)
