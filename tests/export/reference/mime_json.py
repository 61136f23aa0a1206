"""Reads the JSON forms of messages the MIME export tests wrote with the
standard library's json module.

Input: one path per line. Output: one line per file, "invalid <reason>" when
the file is not one JSON text, else its members in order separated by " ; ",
each "<contentType>|<contentTransferEncoding>|<contentID>|<boundary>|<the
first 15 characters of data, line breaks as \\r and \\n>" (an absent
member as "-").
"""
import json
import sys


def describe(path):
    with open(path, "rb") as f:
        data = f.read()
    try:
        message = json.loads(data.decode("utf-8"))
    except (UnicodeDecodeError, ValueError) as e:
        return "invalid %s" % type(e).__name__
    members = []
    for m in message["content"]:
        fields = [m.get(k, "-") for k in ("contentType", "contentTransferEncoding", "contentID", "boundary")]
        data = m["data"][:15] if "data" in m else "-"
        fields.append(data.replace("\r", "\\r").replace("\n", "\\n"))
        members.append("|".join(fields))
    return " ; ".join(members)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line:
                print(describe(line))


main()
