#!/usr/bin/env python3
"""Checks rendered XHTML tables against the tables of their records.

    table_checker.py INPUT

INPUT is JSON: {"documents": [{"name": ..., "html": ..., "tables": [{"rows": R,
"cells": C, "basic": true}, ...]}]}, the tables in record order. Each
document's body (the text between the body element's tags, or all of it
without a body element) must parse as XML wrapped in one root. Header tables of tab and caption rows are
not tables of the records. When a document shows as many tables as its
records hold, every basic table must have R rows and C th or td cells.
Prints one line per problem, then "checked N matched M".
"""
import json
import re
import sys
import xml.etree.ElementTree as ET

HEADER_ROWS = {"RTTabTR", "RTCapTblH"}


def local(tag):
    return tag.rsplit("}", 1)[-1].lower()


def rows_of(table):
    rows = []
    for child in table:
        name = local(child.tag)
        if name == "tr":
            rows.append(child)
        elif name in ("thead", "tbody", "tfoot"):
            rows.extend(r for r in child if local(r.tag) == "tr")
    return [r for r in rows if r.get("class") not in HEADER_ROWS]


def record_tables(root):
    """Tables in document order, header tables left out."""
    found = []

    def walk(element, in_header):
        for child in element:
            header = in_header or (local(child.tag) == "tr" and child.get("class") in HEADER_ROWS)
            if local(child.tag) == "table" and not header:
                found.append(child)
            walk(child, header)

    walk(root, False)
    return found


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        data = json.load(f)
    problems = []
    matched = 0
    for doc in data["documents"]:
        text = doc["html"]
        body = re.search(r"<body[^>]*>(.*)</body>", text, flags=re.S | re.I)
        if body:
            text = body.group(1)
        try:
            root = ET.fromstring("<root>" + text + "</root>")
        except ET.ParseError as error:
            problems.append("%s: not well-formed: %s" % (doc["name"], error))
            continue
        tables = record_tables(root)
        expected = doc["tables"]
        if len(tables) != len(expected):
            continue
        matched += 1
        for i, (table, want) in enumerate(zip(tables, expected)):
            if not want["basic"]:
                continue
            rows = rows_of(table)
            cells = sum(1 for r in rows for c in r if local(c.tag) in ("td", "th"))
            if len(rows) != want["rows"] or cells != want["cells"]:
                problems.append("%s: table %d has %d rows and %d cells, its records %d and %d"
                                % (doc["name"], i + 1, len(rows), cells, want["rows"], want["cells"]))
    for p in problems:
        print(p)
    print("checked %d matched %d" % (len(data["documents"]), matched))


if __name__ == "__main__":
    main()
