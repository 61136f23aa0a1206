"""Parses the messages the MIME export tests wrote with the standard
library's email parser (policy default) or, for .mbox files, its mailbox
reader.

Input: one line per file, "<path>" or "<path>\t<word>|<word>|...", the words
that the first text/html part must hold once its tags are taken out.
Output: one line per file, "<part tree> defects=<names or -> crlf=<0|1>
messages=<n> missing=<words not found, or ->".
"""
import email
import email.policy
import html
import mailbox
import re
import sys


def tree(part):
    kind = part.get_content_type()
    if part.is_multipart():
        return kind + "(" + ",".join(tree(p) for p in part.iter_parts()) + ")"
    return kind


def defects(message):
    """The defects of every part and of every header of every part (the
    parser keeps a header's own defects, such as a From that is not an
    address, on the header), the latter as "<header>:<defect>"."""
    found = []
    for part in message.walk():
        found.extend(type(d).__name__ for d in part.defects)
        for name in part.keys():
            try:
                header = part[name]
            except Exception as e:  # a header the parser cannot read at all
                found.append("%s:%s" % (name, type(e).__name__))
                continue
            found.extend("%s:%s" % (name, type(d).__name__) for d in getattr(header, "defects", ()))
    return sorted(set(found), key=found.index)


def html_text(message):
    for part in message.walk():
        if part.get_content_type() == "text/html":
            text = re.sub(r"<[^>]*>", "", part.get_content())
            return " ".join(html.unescape(text).split())
    return ""


def check(path, words):
    crlf = True
    if path.endswith(".mbox"):
        box = mailbox.mbox(path, create=False)
        messages = [email.message_from_bytes(m.as_bytes(), policy=email.policy.default) for m in box]
    else:
        with open(path, "rb") as f:
            data = f.read()
        messages = [email.message_from_bytes(data, policy=email.policy.default)]
        crlf = all(line.endswith(b"\r") for line in data.split(b"\n")[:-1])
    if not messages:
        return "- defects=NoMessage crlf=1 messages=0 missing=-"
    message = messages[0]
    text = html_text(message)
    # Words of text the rendering leaves out (hidden paragraphs, field
    # descriptions) are allowed, but not an HTML part without any of them.
    missing = [w for w in words if w not in text]
    if len(missing) < len(words):
        missing = []
    return "%s defects=%s crlf=%d messages=%d missing=%s" % (
        tree(message), ",".join(defects(message)) or "-", 1 if crlf else 0, len(messages),
        "|".join(missing) or "-")


def main():
    with open(sys.argv[1], encoding="utf-8", errors="replace") as f:
        for line in f.read().splitlines():
            if not line:
                continue
            path, _, words = line.partition("\t")
            print(check(path, [w for w in words.split("|") if w]))


main()
