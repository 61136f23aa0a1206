"""Reads the address headers of the messages the MIME export tests wrote
with the standard library's email parser (policy default).

Input: one path a line. Output: for every From, Sender, To, Cc and Bcc
header of each message, one line "<header>\t<display>|<address>;..."; a
character the parser could not decode shows as a backslash escape.
"""
import sys

sys.dont_write_bytecode = True  # the source folder stays as it is
from mime_read import messages, output  # noqa: E402


def main():
    out = output()
    for message in messages(sys.argv[1]):
        for name in ("From", "Sender", "To", "Cc", "Bcc"):
            header = message[name]
            if header is None:
                continue
            pairs = ";".join(a.display_name + "|" + a.addr_spec for a in header.addresses)
            out.write("%s\t%s\n" % (name, pairs))
    out.flush()


main()
