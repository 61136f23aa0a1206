"""Reads the descriptions of the iCalendar files the iCalendar export tests
wrote with the icalendar package.

Input: one path per line. Output: one line per component that has a
DESCRIPTION: the component's name, a tab and the description as the
package decodes it, written as a JSON string; or "error: <text>" when a
file does not parse.
"""
import json
import sys

import icalendar


def main():
    with open(sys.argv[1]) as f:
        paths = [line.strip() for line in f if line.strip()]
    for path in paths:
        with open(path, "rb") as f:
            data = f.read()
        try:
            calendars = icalendar.Calendar.from_ical(data, multiple=True)
        except Exception as e:  # the verdict is the test's
            print("error: %s" % e)
            continue
        for calendar in calendars:
            for component in calendar.walk():
                if "DESCRIPTION" in component:
                    print("%s\t%s" % (component.name, json.dumps(str(component["DESCRIPTION"]))))


main()
