"""Reads the JSON forms of messages the MIME export tests wrote with the
standard library's json module.

Input: one line per file, "<path>" or "<path>\t<word>". Output: one line per
file, "invalid <reason>" when the file is not one JSON text, else its members
in order separated by " ; ", each "<contentType>|<contentTransferEncoding>|
<contentID>|<boundary>|<the first 15 characters of data, line breaks as \\r
and \\n>" (an absent member as "-"); with a word, followed by " holding=" and
the content types of the members whose data, decoded as their
contentTransferEncoding says, hold the word (or "-").
"""
import base64
import binascii
import json
import quopri
import sys


def decoded(member):
    data = member.get("data", "")
    encoding = member.get("contentTransferEncoding", "").lower()
    try:
        if encoding == "quoted-printable":
            return quopri.decodestring(data.encode("utf-8")).decode("utf-8", "replace")
        if encoding == "base64":
            return base64.b64decode(data.encode("ascii"), validate=False).decode("utf-8", "replace")
    except (ValueError, binascii.Error):
        return ""
    return data


def describe(path, word):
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
    described = " ; ".join(members)
    if word:
        holding = [m.get("contentType", "-") for m in message["content"] if word in decoded(m)]
        described += " holding=" + (",".join(holding) or "-")
    return described


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line:
                path, _, word = line.partition("\t")
                print(describe(path, word))


main()
