"""Reads the iCalendar files the iCalendar export tests wrote with the
icalendar package.

Input: one path per line. Output: one line per file: the names of the
components in file order (VCALENDAR, VTIMEZONE, VEVENT, ...), each followed
by its SUMMARY and UID when it has them, then " attach=" and the names and
decoded byte counts of its ATTACH properties; or "error: <text>" when the
file does not parse.
"""
import sys

import icalendar


def describe(path):
    with open(path, "rb") as f:
        data = f.read()
    try:
        calendars = icalendar.Calendar.from_ical(data, multiple=True)
    except Exception as e:  # the verdict is the test's
        return "error: %s" % e
    out = []
    for calendar in calendars:
        for component in calendar.walk():
            text = component.name
            if "SUMMARY" in component:
                text += "[%s]" % component["SUMMARY"]
            if "UID" in component:
                text += "{%s}" % component["UID"]
            attach = component.get("ATTACH")
            if attach is not None:
                items = attach if isinstance(attach, list) else [attach]
                sizes = []
                for a in items:
                    raw = a.to_ical() if hasattr(a, "to_ical") else str(a).encode()
                    decoded = icalendar.prop.vBinary.from_ical(raw.decode() if isinstance(raw, bytes) else raw)
                    sizes.append("%s:%d" % (a.params.get("X-FILENAME", "?"), len(decoded)))
                text += " attach=" + ",".join(sizes)
            out.append(text)
    return " ".join(out)


def main():
    with open(sys.argv[1]) as f:
        paths = [line.strip() for line in f if line.strip()]
    for path in paths:
        print(describe(path))


main()
