"""Reference hits of full-text queries, from SQLite's FTS5 in Python.

Input (JSON file named by the first argument):
  {"fields": [names], "rounds": [{"docs": {"<id>": {"<field>": "<text>"}},
                                  "queries": ["<expression>"]}]}
One FTS5 table per round holds a row per document (rowid = the note ID) and a
column per field; tokenizer unicode61 with diacritics removed. An expression
that begins with "!" stands for every document but those matching the rest.
Output (stdout): a JSON list per round of the sorted hit lists of its queries.
"""
import json
import sqlite3
import sys


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        spec = json.load(f)
    fields = spec["fields"]
    out = []
    for rnd in spec["rounds"]:
        db = sqlite3.connect(":memory:")
        db.execute("CREATE VIRTUAL TABLE t USING fts5(%s, tokenize='unicode61 remove_diacritics 2')"
                   % ", ".join('"%s"' % name for name in fields))
        for note_id, texts in rnd["docs"].items():
            db.execute("INSERT INTO t(rowid, %s) VALUES (?, %s)"
                       % (", ".join('"%s"' % name for name in fields), ", ".join("?" for _ in fields)),
                       [int(note_id)] + [texts.get(name, "") for name in fields])
        every = sorted(int(k) for k in rnd["docs"])
        hits = []
        for query in rnd["queries"]:
            negate = query.startswith("!")
            expression = query[1:] if negate else query
            found = sorted(r[0] for r in db.execute("SELECT rowid FROM t WHERE t MATCH ?", (expression,)))
            hits.append(sorted(set(every) - set(found)) if negate else found)
        out.append(hits)
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main()
