"""Checks the picture parts of the web archives the MIME export tests wrote
against the "cid:" references of their HTML part, with the standard
library's email parser (policy default).

Input: one path per line. Output: one line per file, "defects=<names or ->
pictures=<n> duplicates=<ids or -> unnamed=<ids or -> missing=<ids or ->
magic=<ids or ->": content IDs written twice, picture parts the HTML does
not name, content IDs the HTML names ("cid:") without a part, and parts
whose bytes do not begin as their content type says (a part without data
stands for a resource that could not be read and is not checked).
"""
import email
import email.policy
import re
import sys
from urllib.parse import unquote

# JPEG is the type of every picture kind other than GIF and PNG: its bytes
# are not checked.
MAGIC = {"image/gif": b"GIF8", "image/png": b"\x89PNG"}


def show(items):
    return ",".join(items) or "-"


def describe(path):
    with open(path, "rb") as f:
        message = email.message_from_bytes(f.read(), policy=email.policy.default)
    defects, ids, html = [], [], ""
    all_ids = set()  # the content IDs of every part, pictures or not
    duplicates, magic = [], []
    for part in message.walk():
        defects.extend(type(d).__name__ for d in part.defects)
        if part.is_multipart():
            continue
        kind = part.get_content_type()
        if part.get("Content-ID"):
            all_ids.add(part.get("Content-ID").strip("<>"))
        if kind == "text/html" and not html:
            html = part.get_content()
        elif kind.startswith("image/") and part.get("Content-ID"):
            cid = part.get("Content-ID").strip("<>")
            if cid in ids:
                duplicates.append(cid)
            ids.append(cid)
            data = part.get_payload(decode=True) or b""
            if data and kind in MAGIC and not data.startswith(MAGIC[kind]):
                magic.append(cid)
    # A "cid:" URL runs to the end of its quoted attribute value (a name may
    # hold blanks) and is read percent-decoded, as RFC 2392 has it.
    named = set(unquote(n.strip()) for n in re.findall(r"cid:([^\"'<>)]+)", html))
    unnamed = [i for i in ids if i not in named]
    missing = sorted(n for n in named if n not in all_ids)
    return "defects=%s pictures=%d duplicates=%s unnamed=%s missing=%s magic=%s" % (
        show(defects), len(ids), show(duplicates), show(unnamed), show(missing), show(magic))


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line:
                print(describe(line))


main()
