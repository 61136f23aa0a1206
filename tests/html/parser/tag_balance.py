#!/usr/bin/env python3
"""Checks that every start tag of an HTML file has its end tag, in order.

Usage: tag_balance.py FILE...  Prints "FILE: problem" for each file that does
not balance and exits 1 when any does not.
"""
import sys
from html.parser import HTMLParser

VOID = {"area", "base", "basefont", "br", "col", "embed", "frame", "hr", "img", "input", "isindex",
        "keygen", "link", "meta", "param", "source", "spacer", "track", "wbr", "bgsound"}


class Balance(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.open = []
        self.problem = None

    def handle_starttag(self, tag, attrs):
        if tag not in VOID:
            self.open.append((tag, self.getpos()))

    def handle_startendtag(self, tag, attrs):
        pass

    def handle_endtag(self, tag):
        if self.problem or tag in VOID:
            return
        if not self.open or self.open[-1][0] != tag:
            top = self.open[-1] if self.open else ("nothing", (0, 0))
            self.problem = "</%s> at line %d closes <%s> of line %d" % (tag, self.getpos()[0], top[0], top[1][0])
            return
        self.open.pop()


def check(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        parser = Balance()
        parser.feed(f.read())
        parser.close()
    if parser.problem:
        return parser.problem
    if parser.open:
        return "<%s> of line %d is not closed" % (parser.open[-1][0], parser.open[-1][1][0])
    return None


def main(paths):
    failed = False
    for path in paths:
        problem = check(path)
        if problem:
            print("%s: %s" % (path, problem))
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
