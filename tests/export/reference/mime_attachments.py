"""Lists the attachment and picture parts of the messages the MIME export
tests wrote, as the standard library's email parser (policy default) reads
them.

Input: one path per line. Output: one line per file, "defects=<names or ->"
followed by " <filename or content ID>:<content type>:<hex of the decoded
bytes>" for every part with a filename or a content ID, in message order.
"""
import email
import email.policy
import sys


def describe(path):
    with open(path, "rb") as f:
        message = email.message_from_bytes(f.read(), policy=email.policy.default)
    found = []
    parts = []
    for part in message.walk():
        found.extend(type(d).__name__ for d in part.defects)
        if part.is_multipart():
            continue
        name = part.get_filename() or part.get("Content-ID")
        if name is None:
            continue
        data = part.get_payload(decode=True) or b""
        parts.append("%s:%s:%s" % (name, part.get_content_type(), data.hex()))
    return " ".join(["defects=" + (",".join(found) or "-")] + parts)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line:
                print(describe(line))


main()
