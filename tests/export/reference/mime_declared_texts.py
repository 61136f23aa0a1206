"""Reads each written text as its declared character set says and prints
what it reads, for the tests of the character sets the exports declare.

Input: one request per line, "<path>\\t<what>". <what> is a content type
("text/html", "text/calendar"): the first part of that type in the message,
its transfer encoding undone (the standard library's email parser, policy
default), its bytes decoded strictly by the part's charset parameter
("us-ascii" when it has none) and, in HTML, its references resolved; or "title": the text of the title element of
an HTML file, its bytes decoded as UTF-8 and its references resolved.
Output: one line per request, the UTF-8 hex of the text read, or "!" and
why it could not be read.
"""
import html
import sys

sys.dont_write_bytecode = True  # the source folder stays as it is
from mime_read import output  # noqa: E402
import email  # noqa: E402
import email.policy  # noqa: E402


def part_text(path, content_type):
    with open(path, "rb") as f:
        message = email.message_from_bytes(f.read(), policy=email.policy.default)
    for part in message.walk():
        if part.is_multipart() or part.get_content_type() != content_type:
            continue
        charset = part.get_content_charset() or "us-ascii"
        try:
            text = (part.get_payload(decode=True) or b"").decode(charset)
            return html.unescape(text) if content_type == "text/html" else text
        except (LookupError, UnicodeDecodeError) as e:
            return "!" + type(e).__name__
    return "!no part " + content_type


def title_text(path):
    with open(path, "rb") as f:
        text = f.read().decode("utf-8")
    start = text.find("<title>")
    end = text.find("</title>", start)
    if start < 0 or end < 0:
        return "!no title"
    return html.unescape(text[start + len("<title>"):end])


def main():
    out = output()
    with open(sys.argv[1], encoding="utf-8") as f:
        for line in f.read().splitlines():
            path, what = line.split("\t")
            try:
                text = title_text(path) if what == "title" else part_text(path, what)
            except UnicodeDecodeError as e:
                text = "!" + type(e).__name__
            print(text if text.startswith("!") else text.encode("utf-8").hex(), file=out)


main()
