"""Reads every header of the messages the MIME export tests wrote with the
standard library's email parser (policy default).

Input: one path a line. Output: for every header of each message, in order,
one line "<name>\t<value as the parser decodes it>"; a character the parser
could not decode shows as a backslash escape.
"""
import email
import email.policy
import sys


def main():
    out = open(sys.stdout.fileno(), "w", encoding="utf-8", errors="backslashreplace", closefd=False)
    with open(sys.argv[1], encoding="utf-8") as f:
        for path in f.read().splitlines():
            if not path:
                continue
            with open(path, "rb") as m:
                message = email.message_from_bytes(m.read(), policy=email.policy.default)
            for name, value in message.items():
                out.write("%s\t%s\n" % (name, str(value)))
    out.flush()


main()
