"""Reads every header of the messages the MIME export tests wrote with the
standard library's email parser (policy default).

Input: one path a line. Output: for every header of each message, in order,
one line "<name>\t<value as the parser decodes it>"; a character the parser
could not decode shows as a backslash escape.
"""
import sys

sys.dont_write_bytecode = True  # the source folder stays as it is
from mime_read import messages, output  # noqa: E402


def main():
    out = output()
    for message in messages(sys.argv[1]):
        for name, value in message.items():
            out.write("%s\t%s\n" % (name, str(value)))
    out.flush()


main()
