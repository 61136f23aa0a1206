# Reads lines "<parameter> <url as hex> <expected value as hex>" and checks
# that urllib.parse reads the parameter's value back from each URL's query.
# Prints "ok", else one line per URL that reads back otherwise.
import sys
import urllib.parse


def main(path):
    problems = []
    with open(path, encoding="ascii") as lines:
        for line in lines:
            if not line.strip():
                continue
            parameter, url_hex, want_hex = line.split()
            url = bytes.fromhex(url_hex).decode("latin-1")
            want = bytes.fromhex(want_hex).decode("utf-8")
            query = urllib.parse.urlsplit(url).query
            values = urllib.parse.parse_qs(query, keep_blank_values=True, encoding="utf-8", errors="strict")
            got = values.get(parameter)
            if got != [want]:
                problems.append("%s: %r reads %r, wanted %r" % (parameter, url, got, want))
    print("\n".join(problems) if problems else "ok")


if __name__ == "__main__":
    main(sys.argv[1])
