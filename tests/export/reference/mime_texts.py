"""Lists the text parts of the messages the MIME export tests wrote, decoded
as the standard library's email parser (policy default) decodes them by their
Content-Transfer-Encoding.

Input: one path per line. Output: one line per file, the text parts in
message order separated by blanks, each "<content type>:<hex of the decoded
bytes>".
"""
import email
import email.policy
import sys


def describe(path):
    with open(path, "rb") as f:
        message = email.message_from_bytes(f.read(), policy=email.policy.default)
    parts = []
    for part in message.walk():
        if part.is_multipart() or part.get_content_maintype() != "text":
            continue
        parts.append("%s:%s" % (part.get_content_type(), (part.get_payload(decode=True) or b"").hex()))
    return " ".join(parts)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line:
                print(describe(line))


main()
