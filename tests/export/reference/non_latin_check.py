"""Reads what the exports wrote with each format's own reader and tells
which of the expected words it does not hold.

Input: one line per file, "<kind>\t<path>\t<word>|<word>|...", kind one of
mime (the standard library's email parser: the decoded Subject and every
text part's decoded content), mime-subject (the decoded Subject alone),
ical (icalendar: SUMMARY and DESCRIPTION of every component), ical-summary
(SUMMARY alone), html (the file decoded by the charset its head declares,
else UTF-8) and epub (every XHTML page of the book, as UTF-8).
Output: one line per file, "missing=<words not found, or ->", or
"error=<what failed>".
"""
import email
import email.policy
import html
import re
import sys
import zipfile


def visible(markup):
    return " ".join(html.unescape(re.sub(r"<[^>]*>", " ", markup)).split())


def mime_text(path):
    with open(path, "rb") as f:
        message = email.message_from_bytes(f.read(), policy=email.policy.default)
    texts = [str(message["Subject"] or "")]
    for part in message.walk():
        if part.get_content_maintype() == "text":
            content = part.get_content()
            texts.append(visible(content) if part.get_content_subtype() == "html" else content)
    return " ".join(texts)


def ical_text(path):
    import icalendar
    with open(path, "rb") as f:
        calendar = icalendar.Calendar.from_ical(f.read())
    texts = []
    for component in calendar.walk():
        for name in ("SUMMARY", "DESCRIPTION", "LOCATION"):
            if name in component:
                texts.append(str(component[name]))
    return " ".join(texts)


def html_text(path):
    with open(path, "rb") as f:
        data = f.read()
    found = re.search(rb"charset=[\"']?([A-Za-z0-9_-]+)", data[:4096])
    charset = found.group(1).decode("ascii") if found else "utf-8"
    return visible(data.decode(charset))


def epub_text(path):
    with zipfile.ZipFile(path) as book:
        return " ".join(visible(book.read(n).decode("utf-8")) for n in book.namelist()
                        if n.endswith((".html", ".xhtml", ".htm")))


def mime_subject(path):
    with open(path, "rb") as f:
        return str(email.message_from_bytes(f.read(), policy=email.policy.default)["Subject"] or "")


def ical_summary(path):
    import icalendar
    with open(path, "rb") as f:
        calendar = icalendar.Calendar.from_ical(f.read())
    return " ".join(str(c["SUMMARY"]) for c in calendar.walk() if "SUMMARY" in c)


READERS = {"mime": mime_text, "ical": ical_text, "html": html_text, "epub": epub_text,
           "mime-subject": mime_subject, "ical-summary": ical_summary}


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        for line in f.read().splitlines():
            if not line:
                continue
            kind, path, words = line.split("\t")
            try:
                text = READERS[kind](path)
            except Exception as e:  # the reader refused the file
                print("error=%s:%s" % (type(e).__name__, e))
                continue
            missing = [w for w in words.split("|") if w and w not in text]
            print("missing=%s" % ("|".join(missing) or "-"))


if __name__ == "__main__":
    main()
