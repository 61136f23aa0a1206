#!/usr/bin/env python3
"""Checks of rendered HTML for the renderer's tests.

  html_check.py balance FILE...   prints every tag that does not balance (nothing when all do)
  html_check.py text FILE...      writes the text of each body, entities decoded, to FILE.txt
  html_check.py styles FILE...    prints every style attribute whose declarations hold a parse
                                  error (tinycss2); exits with 2 when tinycss2 is missing
"""
import sys
from html.parser import HTMLParser

VOID = {"area", "base", "basefont", "br", "col", "embed", "hr", "img", "input", "link", "meta",
        "param", "source", "track", "wbr"}


class Balance(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.problems = []

    def handle_starttag(self, tag, attrs):
        if tag not in VOID:
            self.stack.append(tag)

    def handle_startendtag(self, tag, attrs):
        pass

    def handle_endtag(self, tag):
        if tag in VOID:
            return
        if not self.stack:
            self.problems.append("</%s> with nothing open" % tag)
        elif self.stack[-1] != tag:
            self.problems.append("</%s> closes <%s>" % (tag, self.stack[-1]))
            if tag in self.stack:
                while self.stack and self.stack.pop() != tag:
                    pass
        else:
            self.stack.pop()


class Text(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.depth = 0
        self.skip = 0
        self.parts = []

    def handle_starttag(self, tag, attrs):
        if tag == "body":
            self.depth += 1
        if tag in ("script", "style"):
            self.skip += 1

    def handle_endtag(self, tag):
        if tag == "body":
            self.depth -= 1
        if tag in ("script", "style"):
            self.skip -= 1

    def handle_data(self, data):
        if self.depth > 0 and self.skip == 0:
            self.parts.append(data)


class Styles(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.values = []

    def handle_starttag(self, tag, attrs):
        self.values += [value for name, value in attrs if name == "style" and value is not None]

    handle_startendtag = handle_starttag


def style_errors(value):
    import tinycss2
    return [node for node in tinycss2.parse_declaration_list(value, skip_comments=True, skip_whitespace=True)
            if node.type == "error"]


def main():
    mode = sys.argv[1]
    if mode == "styles":
        try:
            import tinycss2  # noqa: F401
        except ImportError:
            sys.exit(2)
    for path in sys.argv[2:]:
        with open(path, encoding="utf-8", errors="replace") as f:
            html = f.read()
        if mode == "balance":
            p = Balance()
            p.feed(html)
            p.close()
            for problem in p.problems:
                print("%s: %s" % (path, problem))
            for tag in p.stack:
                print("%s: <%s> left open" % (path, tag))
        elif mode == "styles":
            p = Styles()
            p.feed(html)
            p.close()
            for value in p.values:
                for error in style_errors(value):
                    print("%s: style=\"%s\": %s" % (path, value, error.message))
        else:
            p = Text()
            p.feed(html)
            p.close()
            with open(path + ".txt", "w", encoding="utf-8") as out:
                out.write("".join(p.parts))


if __name__ == "__main__":
    main()
