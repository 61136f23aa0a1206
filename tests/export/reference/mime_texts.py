"""Lists the text parts of the messages the MIME export tests wrote, decoded
as the standard library's email parser (policy default) decodes them by their
Content-Transfer-Encoding.

Input: one path per line. Output: one line per file, the text parts in
message order separated by blanks, each "<content type>:<hex of the decoded
bytes>".
"""
import sys

sys.dont_write_bytecode = True  # the source folder stays as it is
from mime_read import messages, output  # noqa: E402


def describe(message):
    parts = []
    for part in message.walk():
        if part.is_multipart() or part.get_content_maintype() != "text":
            continue
        parts.append("%s:%s" % (part.get_content_type(), (part.get_payload(decode=True) or b"").hex()))
    return " ".join(parts)


def main():
    out = output()
    for message in messages(sys.argv[1]):
        print(describe(message), file=out)


main()
