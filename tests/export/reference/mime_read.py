"""What the reference scripts that read the written messages share: the
messages of the paths listed one a line in a file, parsed with the standard
library's email parser (policy default), and an output that shows a
character the parser could not decode as a backslash escape."""
import email
import email.policy
import sys


def output():
    return open(sys.stdout.fileno(), "w", encoding="utf-8", errors="backslashreplace", closefd=False)


def messages(list_path):
    with open(list_path, encoding="utf-8") as f:
        paths = [p for p in f.read().splitlines() if p]
    for path in paths:
        with open(path, "rb") as m:
            yield email.message_from_bytes(m.read(), policy=email.policy.default)
