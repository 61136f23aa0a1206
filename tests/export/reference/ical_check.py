"""Reads the iCalendar files the iCalendar export tests wrote with the
icalendar package.

Input: one path per line. Output: one line per file: the names of the
components in file order (VCALENDAR, VTIMEZONE, VEVENT, ...), each followed
by its SUMMARY and UID when it has them, then " attach=" and the names and
decoded byte counts of its ATTACH properties; at the end " problems=" and
what RFC 5545 readers refuse, when there is any (a required property
missing, a VERSION other than 2.0, a calendar without a component, a
component's property directly under VCALENDAR, a property without a value,
a plain DESCRIPTION that ends
an HTML document); or "error: <text>" when the file does not
parse.
"""
import re
import sys

import icalendar

# The properties each component must have (RFC 5545, 3.6 and 3.8).
REQUIRED = {
    "VCALENDAR": ("PRODID", "VERSION"),
    "VEVENT": ("DTSTAMP", "UID"),
    "VTODO": ("DTSTAMP", "UID"),
    "VJOURNAL": ("DTSTAMP", "UID"),
    "VFREEBUSY": ("DTSTAMP", "UID"),
    "VTIMEZONE": ("TZID",),
    "STANDARD": ("DTSTART", "TZOFFSETFROM", "TZOFFSETTO"),
    "DAYLIGHT": ("DTSTART", "TZOFFSETFROM", "TZOFFSETTO"),
    "VALARM": ("ACTION", "TRIGGER"),
}
CALENDAR_PROPERTIES = ("PRODID", "VERSION", "CALSCALE", "METHOD")
# Text values may be empty; values of the other types may not.
TEXT_PROPERTIES = ("DESCRIPTION", "SUMMARY", "LOCATION", "COMMENT", "CATEGORIES", "CONTACT", "RESOURCES")


def empty_properties(data):
    """Content lines (unfolded) of a type other than text whose value after
    the first unquoted colon is empty."""
    text = re.sub(r"\r?\n[ \t]", "", data.decode("utf-8", "replace"))
    found = []
    for line in text.splitlines():
        quoted = False
        for i, c in enumerate(line):
            if c == '"':
                quoted = not quoted
            elif c == ":" and not quoted:
                name = re.split("[;:]", line, 1)[0].upper()
                text = name in TEXT_PROPERTIES or name.startswith("X-")
                if line[i + 1:] == "" and not text:
                    found.append("empty " + line[:i])
                break
    return found


def problems(data, calendars):
    found = empty_properties(data)
    for calendar in calendars:
        if str(calendar.get("VERSION", "")) != "2.0":
            found.append("VERSION " + str(calendar.get("VERSION", "")))
        for name in calendar.keys():
            if name not in CALENDAR_PROPERTIES and not name.startswith("X-"):
                found.append("calendar property " + name)
        if not [c for c in calendar.subcomponents if c.name != "VTIMEZONE"]:
            found.append("no component")
        for component in calendar.walk():
            for name in REQUIRED.get(component.name, ()):
                if name not in component:
                    found.append("%s without %s" % (component.name, name))
            if component.name == "VEVENT" and "METHOD" not in calendar and "DTSTART" not in component:
                found.append("VEVENT without DTSTART")
            if str(component.get("DESCRIPTION", "")).rstrip().endswith("</html>"):
                found.append("markup in %s DESCRIPTION" % component.name)
    return found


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
    found = problems(data, calendars)
    if found:
        out.append("problems=" + ";".join(found))
    return " ".join(out)


def main():
    with open(sys.argv[1]) as f:
        paths = [line.strip() for line in f if line.strip()]
    for path in paths:
        print(describe(path))


if __name__ == "__main__":
    main()
