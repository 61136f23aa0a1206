"""Reads the text/calendar parts of the messages the MIME export tests wrote:
the message with the standard library's email parser (policy default), each
calendar part with the icalendar package.

Input: one path per line. Output: one line per file: for each text/calendar
part "method=<method parameter> <component names in order>", followed by
" problems=" and what RFC 5545 readers refuse in it when there is any (as
ical_check.py finds it), parts separated by " ; "; "none" without one, or
"error: <text>" when a part does not parse.
"""
import email
import email.policy
import sys

import icalendar

from ical_check import problems


def describe(path):
    with open(path, "rb") as f:
        message = email.message_from_bytes(f.read(), policy=email.policy.default)
    parts = []
    for part in message.walk():
        if part.get_content_type() != "text/calendar":
            continue
        data = part.get_payload(decode=True)
        try:
            calendar = icalendar.Calendar.from_ical(data)
        except Exception as e:  # the verdict is the test's
            return "error: %s" % e
        names = [c.name for c in calendar.walk()]
        text = "method=%s %s" % (part.get_param("method"), " ".join(names))
        found = problems(data, [calendar])
        if found:
            text += " problems=" + ";".join(found)
        parts.append(text)
    return " ; ".join(parts) or "none"


def main():
    with open(sys.argv[1]) as f:
        paths = [line.strip() for line in f if line.strip()]
    for path in paths:
        print(describe(path))


main()
