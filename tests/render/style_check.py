#!/usr/bin/env python3
"""Checks the style attributes of rendered HTML with tinycss2.

  style_check.py FILE...   prints every style attribute that does not parse
                           as a declaration list without an error token
                           (nothing when all do); exits 2 without tinycss2
"""
import sys
from html.parser import HTMLParser

try:
    import tinycss2
except ImportError:
    print("tinycss2 is not installed")
    sys.exit(2)


def errors(nodes):
    for node in nodes:
        if node.type == "error":
            yield node
        for part in ("value", "content", "arguments", "prelude"):
            inner = getattr(node, part, None)
            if isinstance(inner, list):
                yield from errors(inner)


class Styles(HTMLParser):
    def __init__(self, path):
        super().__init__(convert_charrefs=True)
        self.path = path
        self.problems = []

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name != "style" or value is None:
                continue
            text = value.strip()
            if text.startswith("{") and text.endswith("}"):
                text = text[1:-1]
            found = list(errors(tinycss2.parse_declaration_list(text)))
            if found:
                self.problems.append("%s: <%s style=\"%s\">: %s" % (self.path, tag, value, found[0].message))

    handle_startendtag = handle_starttag


def main():
    for path in sys.argv[1:]:
        with open(path, encoding="utf-8", errors="replace") as f:
            p = Styles(path)
            p.feed(f.read())
            p.close()
            for problem in p.problems:
                print(problem)


main()
