#!/usr/bin/env python3
"""Checks the batches of a unity build for names that one source would see of another.

A unity build compiles each batch of sources as one file. A name that a source
keeps to itself (a static function or variable, anything in an anonymous
namespace, a namespace-scope const) is then visible to the sources after it in
the batch. Where two sources define such a name, the batch either fails to
compile or, where both are functions, compiles with a call that may now pick
the other source's overload without a word. The same holds for a file-local
function beside another source's function of the same name and for a macro
that one source defines and another uses. This script lists each of those, so
that the source goes to scripts/unity_alone.txt and is compiled alone.

  unity_check.py BATCHES     BATCHES: lines "<batch>\t<source path>" (the build
                             writes unity_batches.txt); exit 1 on any finding
  unity_check.py --self-test runs the scanner over small sources with known
                             clashes

The scan is lexical: it reads namespace-scope declarations (not class members
or function bodies) and names that a batch shares across nested namespaces as
a clash, since a name in an inner namespace hides the outer one.
"""
import collections
import os
import re
import sys
import tempfile

IDENT = re.compile(r"[A-Za-z_]\w*")
INCLUDE = re.compile(r'#\s*include\s*"([^"]+)"')
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TOKEN = re.compile(r"[A-Za-z_]\w*|::|->|\d[\w.']*|\S")
KEYWORDS = {
    "alignas", "alignof", "auto", "bool", "break", "case", "catch", "char", "class", "co_await", "const",
    "consteval", "constexpr", "constinit", "continue", "decltype", "default", "delete", "do", "double",
    "else", "enum", "explicit", "extern", "false", "float", "for", "friend", "goto", "if", "inline", "int",
    "long", "mutable", "namespace", "new", "noexcept", "nullptr", "operator", "private", "protected",
    "public", "return", "short", "signed", "sizeof", "static", "static_assert", "struct", "switch",
    "template", "this", "thread_local", "throw", "true", "try", "typedef", "typename", "union", "unsigned",
    "using", "virtual", "void", "volatile", "while", "requires", "concept",
}


LEXICAL = re.compile(r"""
    (?P<directive>^[ \t]*\#(?:[^\n\\]|\\.|\\\n)*)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<raw>\b(?:u8|u|U|L)?R"(?P<delim>[^(\s]{0,16})\(.*?\)(?P=delim)")
  | (?P<string>(?:\b(?:u8|u|U|L))?"(?:[^"\\\n]|\\.)*")
  | (?P<char>(?<![\w'])'(?:[^'\\\n]|\\.){1,8}')
""", re.M | re.S | re.X)


def strip_text(text):
    """The source without comments, string and character literals (each
    literal kept as the token STR so that `extern "C"` still reads), with
    preprocessor lines cut out and returned apart."""
    directives = []

    def replace(match):
        if match.group("directive"):
            directives.append(re.sub(r"/\*.*?\*/|//.*", "", match.group(0).replace("\\\n", " ")))
            return "\n"
        if match.group("comment"):
            return " "
        return " STR "

    return LEXICAL.sub(replace, text), directives


def macros_of(directives):
    """Macros a source defines and leaves defined."""
    defined = set()
    for d in directives:
        m = re.match(r"#\s*define\s+([A-Za-z_]\w*)", d)
        if m:
            defined.add(m.group(1))
        m = re.match(r"#\s*undef\s+([A-Za-z_]\w*)", d)
        if m:
            defined.discard(m.group(1))
    return defined


def declared_name(tokens):
    """The name that a namespace-scope declaration's tokens (up to its `;`,
    `=` or body) declare, with whether it is a function; None for a
    qualified name (a member's or another namespace's definition), a macro
    call (a name first, with no type before it) or none."""
    depth = 0
    i = 0
    while i < len(tokens):
        t = tokens[i]
        if t == "(" and depth == 0:
            before = tokens[i - 1] if i else ""
            if before in KEYWORDS or before.startswith("__") or before in ("alignas", "decltype"):
                i = skip_balanced(tokens, i)
                continue
            if i == 1:
                return None, False
            return name_before(tokens, i), True
        if t == "<" and i and IDENT.fullmatch(tokens[i - 1]) or t in "([":
            depth += 1
        elif t in ">)]":
            depth = max(0, depth - 1)
        elif t in ("=", "{") and depth == 0:
            return name_before(tokens, i), False
        i += 1
    return name_before(tokens, len(tokens)), False


def skip_balanced(tokens, i):
    """The index after the parenthesis that closes the one at i."""
    depth = 0
    while i < len(tokens):
        depth += {"(": 1, ")": -1}.get(tokens[i], 0)
        i += 1
        if depth == 0:
            break
    return i


def name_before(tokens, i):
    j = i - 1
    if j >= 0 and tokens[j] == "]":  # an array: int kTable[] = ...
        while j >= 0 and tokens[j] != "[":
            j -= 1
        j -= 1
    if j >= 1 and tokens[j - 1] == "operator":
        return None
    if j >= 0 and IDENT.fullmatch(tokens[j]) and tokens[j] not in KEYWORDS:
        if j >= 1 and tokens[j - 1] == "::":
            return None
        return tokens[j]
    return None


class Source:
    """What one source declares at namespace scope."""

    def __init__(self, path):
        self.path = path
        with open(path, encoding="utf-8", errors="replace") as f:
            text, directives = strip_text(f.read())
        self.macros = macros_of(directives)
        self.includes = [m.group(1) for d in directives for m in [INCLUDE.match(d)] if m]
        self.tokens = TOKEN.findall(text)
        self.identifiers = set(IDENT.findall(text))
        self.local = {}  # (namespace, name) -> "function" or "name"
        self.external_functions = set()  # (namespace, name)
        self._scan()

    def _scan(self):
        toks = self.tokens
        closing = {}  # index of each "{" -> index of its "}"
        opened = []
        for i, t in enumerate(toks):
            if t == "{":
                opened.append(i)
            elif t == "}" and opened:
                closing[opened.pop()] = i
        stack = []  # the namespaces around: ("ns", name or "") or ("extern",)
        pending = []
        i = 0
        while i < len(toks):
            t = toks[i]
            if t == "{":
                kind = self._opening(pending)
                if kind == ("other",):  # a body: a function's, a class's, an initializer
                    self._declare(pending, stack)
                    end = closing.get(i, len(toks))
                    if pending[:1] == ["enum"] and pending[1:2] not in (["class"], ["struct"]):
                        for name in enumerators(toks[i + 1:end]):
                            self._add(stack, name, "name", local_scope=self._in_anonymous(stack))
                    i = end
                else:
                    stack.append(kind)
                pending = []
            elif t == "}":
                if stack:
                    stack.pop()
                pending = []
            elif t == ";":
                self._declare(pending, stack)
                pending = []
            else:
                pending.append(t)
            i += 1

    @staticmethod
    def _opening(pending):
        if pending and pending[0] == "namespace":
            return ("ns", "".join(pending[1:]))
        if pending and pending[0] == "inline" and len(pending) > 1 and pending[1] == "namespace":
            return ("ns", "".join(pending[2:]))
        if pending[:2] == ["extern", "STR"] and len(pending) == 2:
            return ("extern",)
        return ("other",)

    def _declare(self, tokens, stack):
        while tokens and tokens[0] == "template":
            tokens = skip_template_head(tokens)
        if not tokens or tokens[0] in ("using", "typedef", "friend", "static_assert", "namespace", "extern"):
            if tokens[:1] == ["using"] and len(tokens) > 2 and tokens[2] == "=":
                self._add(stack, tokens[1], "name", local_scope=self._in_anonymous(stack))
            return
        if tokens[0] in ("class", "struct", "union", "enum"):
            rest = [t for t in tokens[1:] if t not in ("class", "struct")]
            if rest and IDENT.fullmatch(rest[0]) and (len(rest) == 1 or rest[1] in (":", "final")):
                self._add(stack, rest[0], "name", local_scope=self._in_anonymous(stack))
            return
        name, is_function = declared_name(tokens)
        if not name:
            return
        is_const = not is_function and ("constexpr" in tokens or "const" in tokens[:tokens.index(name)])
        local = self._in_anonymous(stack) or "static" in tokens or is_const
        if local:
            self._add(stack, name, "function" if is_function else "name", local_scope=True)
            for more in ([] if is_function else later_declarators(tokens)):
                self._add(stack, more, "name", local_scope=True)
        elif is_function and ")" in tokens:
            self.external_functions.add((self._namespace(stack), name))

    def _add(self, stack, name, kind, local_scope):
        if local_scope:
            self.local[(self._namespace(stack), name)] = kind

    @staticmethod
    def _in_anonymous(stack):
        return any(s == ("ns", "") for s in stack)

    @staticmethod
    def _namespace(stack):
        return "::".join(s[1] for s in stack if s[0] == "ns" and s[1])


def enumerators(body):
    """The names an enumeration's body declares."""
    names = []
    depth = 0
    for i, t in enumerate(body):
        depth += {"(": 1, ")": -1, "{": 1, "}": -1, "[": 1, "]": -1}.get(t, 0)
        if depth == 0 and IDENT.fullmatch(t) and (i == 0 or body[i - 1] == ","):
            names.append(t)
    return names


def later_declarators(tokens):
    """The names after the first of a declaration of several: the kA and kB of
    `constexpr int kX = 1, kA = 2, kB = 3`."""
    names = []
    depth = 0
    for i, t in enumerate(tokens):
        depth += {"(": 1, ")": -1, "{": 1, "}": -1, "[": 1, "]": -1}.get(t, 0)
        if depth == 0 and t == ",":
            j = i + 1
            while j < len(tokens) and tokens[j] in ("*", "&", "const"):
                j += 1
            if j < len(tokens) and IDENT.fullmatch(tokens[j]):
                names.append(tokens[j])
    return names


def skip_template_head(tokens):
    depth = 0
    for i, t in enumerate(tokens[1:], 1):
        if t == "<":
            depth += 1
        elif t == ">":
            depth -= 1
            if depth == 0:
                return tokens[i + 1:]
        elif t == ">>":
            depth -= 2
    return []


def nested(a, b):
    """Whether one namespace holds the other (or they are one)."""
    return a == b or not a or not b or a.startswith(b + "::") or b.startswith(a + "::")


class Headers:
    """The tree's headers that sources include, each read once."""

    def __init__(self):
        self.read = {}
        self.seen_by = {}

    def resolve(self, source, name):
        for folder in (os.path.dirname(source.path), ROOT, os.path.join(ROOT, "include")):
            path = os.path.normpath(os.path.join(folder, name))
            if os.path.isfile(path):
                return path
        return None

    def header(self, path):
        if path not in self.read:
            self.read[path] = Source(path)
        return self.read[path]

    def visible(self, source):
        """The headers a source includes, directly or through others."""
        if source.path not in self.seen_by:
            seen = set()
            todo = [source]
            while todo:
                for name in todo.pop().includes:
                    path = self.resolve(source, name)
                    if path and path not in seen:
                        seen.add(path)
                        todo.append(self.header(path))
            self.seen_by[source.path] = seen
        return self.seen_by[source.path]


def clashes(sources, headers=None):
    """The findings for one batch: texts naming both sources."""
    headers = headers or Headers()
    by_name = collections.defaultdict(list)  # name -> [(source, namespace, kind)]
    for source in sources:
        for (ns, name), kind in source.local.items():
            by_name[name].append((source, ns, kind))
        for (ns, name) in source.external_functions:
            by_name[name].append((source, ns, "external"))
    found = []
    for name, entries in by_name.items():
        for i, (a, ns_a, kind_a) in enumerate(entries):
            for b, ns_b, kind_b in entries[i + 1:]:
                if a is b or not nested(ns_a, ns_b) or kind_a == kind_b == "external":
                    continue
                if "external" not in (kind_a, kind_b):
                    found.append(f"{a.path} and {b.path} both keep '{name}' to themselves")
                elif "function" in (kind_a, kind_b):
                    local, other = (a, b) if kind_b == "external" else (b, a)
                    found.append(f"{local.path} keeps a function '{name}' that {other.path} defines for others")
    found += header_clashes(sources, headers)
    for a in sources:
        for b in sources:
            for macro in sorted(a.macros & b.identifiers) if a is not b else ():
                found.append(f"{a.path} defines the macro '{macro}' that {b.path} uses")
    return found


def header_clashes(sources, headers):
    """A file-local function of one source named as a function that a header
    of another source declares: a call there may pick either."""
    found = []
    for a in sources:
        functions = {name: ns for (ns, name), kind in a.local.items() if kind == "function"}
        if not functions:
            continue
        for b in sources:
            if b is a:
                continue
            for path in sorted(headers.visible(b)):
                for ns, name in headers.header(path).external_functions:
                    if name in functions and nested(functions[name], ns):
                        found.append(f"{a.path} keeps a function '{name}' that {path}, which {b.path} includes, "
                                     "declares")
    return found


def check(batches_file):
    batches = collections.OrderedDict()
    with open(batches_file, encoding="utf-8") as f:
        for line in f:
            if line.strip():
                batch, path = line.rstrip("\n").split("\t")
                batches.setdefault(batch, []).append(path)
    findings = []
    headers = Headers()
    for batch, paths in batches.items():
        for finding in clashes([Source(p) for p in paths], headers):
            findings.append(f"{batch}: {finding}")
    for finding in findings:
        print(finding)
    if findings:
        print(f"{len(findings)} finding(s): list one source of each in scripts/unity_alone.txt")
        return 1
    print(f"{len(batches)} batches, no shared file-local name")
    return 0


SELF_TEST = [
    # (sources, what a finding must name; None: no finding)
    ({"a.cpp": "namespace r { namespace { int Width(int x) { return x; } } }",
      "b.cpp": "namespace r { namespace {\nint Width(long x) { return 2; }\n} }"}, "'Width'"),
    ({"a.cpp": "static bool Done(const char* s) { return !s; }",
      "b.cpp": "namespace q { static bool Done(int n) { return n; } }"}, "'Done'"),
    ({"a.cpp": "namespace r { namespace { int Pick(double) { return 1; } } }",
      "b.cpp": "namespace r {\nint Pick(int v) {\n  return v;\n}\n}"}, "defines for others"),
    ({"a.cpp": "#define LIMIT 4\nint a() { return LIMIT; }",
      "b.cpp": "namespace { constexpr int LIMIT = 8; }"}, "macro 'LIMIT'"),
    ({"a.cpp": "namespace { constexpr char kName[] = \"x\"; }",
      "b.cpp": "const int kName = 3;"}, "'kName'"),
    ({"a.cpp": "namespace r { namespace { template <typename T> T Twice(T v) { return v + v; } } }",
      "b.cpp": "namespace r { namespace { int Twice(int v) { return 2 * v; } } }"}, "'Twice'"),
    ({"a.cpp": "namespace { enum : int { kLoop = 1, kAfter }; }",
      "b.cpp": "namespace { enum Phase { kStart, kLoop }; }"}, "'kLoop'"),
    ({"a.cpp": "namespace { constexpr unsigned kDoc = 0x1, kFormula = 0x10, kUrl = 1 << 4; }",
      "b.cpp": "constexpr unsigned kBorder = 0x8, kFormula = 0x10;"}, "'kFormula'"),
    ({"a.cpp": "namespace { void Count(int* c) { ++*c; } }",
      "b.cpp": "#include \"b.h\"\nvoid Use(long* c) { Count(c); }",
      "b.h": "#pragma once\nvoid Count(long* c);"}, "which"),
    # Names apart: other namespaces, members, function bodies, macros undone.
    ({"a.cpp": "namespace r { namespace { int Width(int x) { return x; } } }",
      "b.cpp": "namespace h { namespace { int Width(long x) { return 2; } } }"}, None),
    ({"a.cpp": "namespace { struct A { int Width() const; }; }\nint A::Width() const { return 1; }",
      "b.cpp": "namespace r { int Width(int x); int Width(int x) { static int Width = 0; return x; } }"}, None),
    ({"a.cpp": "#define LIMIT 4\nint a() { return LIMIT; }\n#undef LIMIT",
      "b.cpp": "namespace { constexpr int LIMIT = 8; }\n// static int Width(int);\nconst char* t = \"static int Width(int);\";"},
     None),
    ({"a.cpp": "namespace r { int Shared(int x) { return x; } }",
      "b.cpp": "namespace r { int Shared(long x) { return x; } }"}, None),
]


def self_test():
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for number, (files, expected) in enumerate(SELF_TEST):
            sources = []
            os.mkdir(os.path.join(folder, str(number)))
            for name, text in files.items():
                path = os.path.join(folder, str(number), name)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
            for name in files:
                if name.endswith(".cpp"):
                    sources.append(Source(os.path.join(folder, str(number), name)))
            found = clashes(sources)
            ok = (not found) if expected is None else any(expected in f for f in found)
            if not ok:
                failures += 1
                print(f"case {number}: expected {expected or 'no finding'}, found {found}")
    print(f"{len(SELF_TEST) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(self_test())
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(check(sys.argv[1]))
