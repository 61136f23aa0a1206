"""Reads the address headers of the messages the MIME export tests wrote
with the standard library's email parser (policy default).

Input: one path a line. Output: for every From, Sender, To, Cc and Bcc
header of each message, one line "<header>\t<display>|<address>;..."; a
character the parser could not decode shows as a backslash escape.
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
            for name in ("From", "Sender", "To", "Cc", "Bcc"):
                header = message[name]
                if header is None:
                    continue
                pairs = ";".join(a.display_name + "|" + a.addr_spec for a in header.addresses)
                out.write("%s\t%s\n" % (name, pairs))
    out.flush()


main()
