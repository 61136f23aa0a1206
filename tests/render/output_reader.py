#!/usr/bin/env python3
"""Reads renderer output back with standard decoders, independently of the
library: quoted-printable (quopri), JSON strings (json), CSV fields (csv),
iCalendar text (icalendar) and HTML text (html.unescape).

    output_reader.py MODE INPUT OUTPUT

Writes the decoded bytes to OUTPUT and exits 0, or writes why the input was
refused and exits 1.
"""
import csv
import html
import io
import json
import quopri
import sys


def refuse(out_path, why):
    with open(out_path, "w", encoding="utf-8") as out:
        out.write(why)
    sys.exit(1)


def read_qp_unwrapped(data, out_path):
    return quopri.decodestring(data)


def read_qp(data, out_path):
    for line in data.split(b"\n"):
        line = line.rstrip(b"\r")
        if len(line) > 76:
            refuse(out_path, "line of %d characters: %r" % (len(line), line[:90]))
        i = 0
        while i < len(line):
            if line[i] != ord("="):
                i += 1
                continue
            if i == len(line) - 1:
                break  # a soft line break
            digits = line[i + 1:i + 3]
            if len(digits) != 2 or any(chr(c) not in "0123456789ABCDEF" for c in digits):
                refuse(out_path, "broken escape in %r" % line)
            i += 3
    return quopri.decodestring(data)


def read_json(data, out_path):
    try:
        value = json.loads(data.decode("utf-8"))
    except ValueError as error:
        refuse(out_path, "not JSON: %s" % error)
    if not isinstance(value, str):
        refuse(out_path, "not a JSON string")
    return value.encode("utf-8")


def read_csv(data, out_path):
    rows = list(csv.reader(io.StringIO(data.decode("utf-8"), newline="")))
    if len(rows) != 1 or len(rows[0]) != 1:
        refuse(out_path, "not one CSV field: %r" % rows[:3])
    return rows[0][0].encode("utf-8")


def read_ics(data, out_path):
    import icalendar
    text = (b"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//tests//EN\r\nBEGIN:VEVENT\r\n"
            b"UID:1\r\nDESCRIPTION:" + data + b"\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
    for line in text.split(b"\r\n"):
        if len(line) > 75:
            refuse(out_path, "line of %d octets: %r" % (len(line), line[:90]))
        if b"\n" in line or b"\r" in line:
            refuse(out_path, "bare line break in %r" % line)
    calendar = icalendar.Calendar.from_ical(text)
    events = calendar.walk("VEVENT")
    if len(events) != 1:
        refuse(out_path, "no event")
    return str(events[0]["DESCRIPTION"]).encode("utf-8")


def read_html_text(data, out_path):
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as error:
        refuse(out_path, "not UTF-8: %s" % error)
    return html.unescape(text).encode("utf-8")


READERS = {"qp": read_qp, "qp-unwrapped": read_qp_unwrapped, "json": read_json, "csv": read_csv, "ics": read_ics,
           "html-text": read_html_text}


def main():
    mode, in_path, out_path = sys.argv[1:4]
    with open(in_path, "rb") as source:
        data = source.read()
    decoded = READERS[mode](data, out_path)
    with open(out_path, "wb") as out:
        out.write(decoded)


if __name__ == "__main__":
    main()
