#!/usr/bin/env python3
"""The source coverage of the fuzz corpora: every entry point's corpus is
replayed by the coverage build's replay program, and the share of the
library's lines and functions that the replays reach is reported, with the
library's files under half of their lines and, for every reader that
fuzz/README.md lists, the entry points that reach it.

Usage: fuzz_coverage.py BUILD_FOLDER [--corpora FOLDER]... [--functions FILE]... [NAME...]

BUILD_FOLDER is a build with TARNO_COVERAGE (make fuzz-coverage). Each entry
point replays its committed corpus (fuzz/corpus/<name>/), the seeds that
fuzz_fixture_seeds.py makes from the fixture notes when they are there, and
<FOLDER>/<name>/ of every --corpora folder that has one (a campaign's growing
corpora, build-fuzz/corpus). Everything is written below BUILD_FOLDER/coverage/:
the summary (also printed) in summary.txt, and every function of the library
with the entry points that reach it in functions.txt (--functions FILE prints
those of one library file). The run fails when an entry point's replay fails,
or when a reader that the README lists is reached by none of the entry points
its row names."""
import argparse
import concurrent.futures
import glob
import json
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
LIBRARY_FOLDERS = ('session', 'richtext', 'rtitem', 'rtchunk', 'render', 'copy', 'collection', 'zip',
                   'export', 'html', 'json')
FIXTURES = os.environ.get('TARNO_FIXTURES', os.path.join(ROOT, '..', 'shared', 'fixtures', 'notes'))
LOW_SHARE = 50.0


def tool(name):
    path = shutil.which(name)
    if path:
        return path
    sys.exit('fuzz_coverage: %s is missing (scripts/install-deps.sh coverage installs it)' % name)


def entry_names(wanted):
    names = sorted(os.path.basename(p)[:-len('_fuzz.cpp')] for p in glob.glob(os.path.join(ROOT, 'fuzz', '*_fuzz.cpp')))
    unknown = [n for n in wanted if n not in names]
    if unknown:
        sys.exit('fuzz_coverage: no entry point named %s' % ', '.join(unknown))
    return wanted or names


def library_file(path):
    relative = os.path.relpath(path, ROOT)
    return relative if relative.split(os.sep)[0] in LIBRARY_FOLDERS else None


def replay(build, out, name, corpora):
    folders = [os.path.join(ROOT, 'fuzz', 'corpus', name), os.path.join(out, 'fixture-seeds', name)]
    folders += [os.path.join(c, name) for c in corpora]
    folders = [f for f in folders if os.path.isdir(f) and os.listdir(f)]
    raw = os.path.join(out, 'raw', name)
    shutil.rmtree(raw, ignore_errors=True)
    os.makedirs(raw)
    env = dict(os.environ, LLVM_PROFILE_FILE=os.path.join(raw, '%p.profraw'),
               TARNO_TEST_TMP=os.path.join(out, 'tmp'))
    with open(os.path.join(out, 'logs', name + '.log'), 'w') as log:
        result = subprocess.run([os.path.join(build, 'fuzz_replay'), name] + folders, env=env, stdout=log,
                                stderr=subprocess.STDOUT, check=False)
    profile = os.path.join(out, 'profiles', name + '.profdata')
    raws = glob.glob(os.path.join(raw, '*.profraw'))
    if raws:
        subprocess.run([tool('llvm-profdata'), 'merge', '-sparse', '-o', profile] + raws, check=True)
    inputs = sum(len(os.listdir(f)) for f in folders)
    return name, result.returncode, inputs, profile if raws else None


def covered_functions(profile):
    """Profile names of the functions a profile ran, one a line."""
    text = subprocess.run([tool('llvm-profdata'), 'show', '--all-functions', '--covered', profile],
                          capture_output=True, text=True, check=True).stdout
    return {line.strip() for line in text.split('\n') if line.strip()}


def demangled(names):
    """Demangled names of profile names; a file-local function's profile
    name begins with its file ("/src/a.cpp:_ZN...")."""
    names = list(names)
    bare = [re.sub(r'^.*\.(cpp|cxx|cc|h):', '', n) for n in names]
    text = subprocess.run([tool('llvm-cxxfilt')], input='\n'.join(bare), capture_output=True, text=True,
                          check=True).stdout
    return dict(zip(names, text.split('\n')))


def short_name(demangled_name):
    """A function's qualified name without its parameters, its anonymous
    namespace, its ABI tag or its return type: "fontmerge::Merge"."""
    name = demangled_name.replace('(anonymous namespace)::', '').replace('[abi:cxx11]', '')
    depth, start = 0, 0
    for i, c in enumerate(name):
        if c == '<':
            depth += 1
        elif c == '>':
            depth -= 1
        elif c == ' ' and depth == 0:
            start = i + 1
        elif c == '(' and depth == 0 and i > 0:
            return name[start:i]
    return name[start:]


def export(build, profile):
    text = subprocess.run([tool('llvm-cov'), 'export', '-skip-expansions', '-instr-profile', profile,
                           os.path.join(build, 'fuzz_replay')], capture_output=True, text=True, check=True).stdout
    return json.loads(text)['data'][0]


def share(part, whole):
    return 100.0 * part / whole if whole else 100.0


def readme_readers():
    """The rows of the reader list in fuzz/README.md: (file, functions,
    entry points, line) for every table row whose first cell names a file."""
    rows = []
    path = os.path.join(ROOT, 'fuzz', 'README.md')
    if not os.path.exists(path):
        return rows
    with open(path) as f:
        for number, line in enumerate(f, 1):
            cells = [c.strip() for c in line.strip().strip('|').split('|')] if line.startswith('|') else []
            if len(cells) < 3:
                continue
            words = re.findall(r'`([^`]+)`', cells[0])
            if not words or not library_file(os.path.join(ROOT, words[0])):
                continue
            entries = [e.strip() for e in re.sub(r'`', '', cells[-1]).split(',') if e.strip()]
            rows.append((words[0], words[1:], entries, number))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('build')
    parser.add_argument('--corpora', action='append', default=[])
    parser.add_argument('--functions', action='append', default=[])
    parser.add_argument('--jobs', type=int, default=int(os.environ.get('FUZZ_PARALLEL', os.cpu_count() or 1)))
    parser.add_argument('names', nargs='*')
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    if not os.path.exists(os.path.join(build, 'fuzz_replay')):
        sys.exit('fuzz_coverage: %s has no fuzz_replay (make fuzz-coverage builds it)' % build)
    out = os.path.join(build, 'coverage')
    for folder in ('logs', 'profiles', 'raw', 'tmp'):
        os.makedirs(os.path.join(out, folder), exist_ok=True)
    names = entry_names(args.names)
    corpora = [os.path.abspath(c) for c in args.corpora]
    shutil.rmtree(os.path.join(out, 'fixture-seeds'), ignore_errors=True)
    if os.path.isdir(FIXTURES):
        subprocess.run([sys.executable, os.path.join(ROOT, 'scripts', 'fuzz_fixture_seeds.py'), FIXTURES,
                        os.path.join(out, 'fixture-seeds')], check=True)

    failed, profiles, inputs = [], {}, 0
    with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
        for name, code, count, profile in pool.map(lambda n: replay(build, out, n, corpora), names):
            inputs += count
            if code:
                failed.append('%s (exit %d, logs/%s.log)' % (name, code, name))
            if profile:
                profiles[name] = profile
    merged = os.path.join(out, 'all.profdata')
    subprocess.run([tool('llvm-profdata'), 'merge', '-sparse', '-o', merged] + list(profiles.values()), check=True)
    data = export(build, merged)

    lines, function_share = [0, 0], [0, 0]
    functions = {}   # (file, first line, short name) -> [mangled names]
    low = []
    for f in data['files']:
        relative = library_file(f['filename'])
        if not relative:
            continue
        summary = f['summary']['lines']
        lines[0] += summary['covered']
        lines[1] += summary['count']
        function_share[0] += f['summary']['functions']['covered']
        function_share[1] += f['summary']['functions']['count']
        if summary['count'] and share(summary['covered'], summary['count']) < LOW_SHARE:
            low.append((relative, summary['covered'], summary['count']))
    mangled = {fn['name'] for fn in data['functions']}
    names_of = demangled(mangled)
    for fn in data['functions']:
        relative = library_file(fn['filenames'][0])
        if not relative:
            continue
        lines_of = [region[0] for region in fn['regions'] if region[5] == 0]  # its own file's regions
        if not lines_of:
            continue
        key = (relative, min(lines_of), short_name(names_of[fn['name']]))
        functions.setdefault(key, []).append(fn['name'])
    reached_by = {}   # mangled name -> entry points
    for name, profile in sorted(profiles.items()):
        for function in covered_functions(profile):
            reached_by.setdefault(function, []).append(name)

    def entries_of(key):
        return sorted({e for m in functions[key] for e in reached_by.get(m, [])})

    report = ['fuzz coverage of the library: %d entry points, %d inputs' % (len(profiles), inputs),
              'lines:     %6.2f%% (%d of %d)' % (share(*lines), *lines),
              'functions: %6.2f%% (%d of %d)' % (share(*function_share), *function_share),
              'files under %d%% of their lines:' % LOW_SHARE]
    report += ['  %-60s %6.2f%% (%d of %d)' % (path, share(c, n), c, n) for path, c, n in sorted(low)]

    unreached = []
    for path, wanted, entries, number in readme_readers():
        for function in wanted:
            keys = [k for k in functions if k[0] == path and (k[2] == function or k[2].endswith('::' + function))]
            if not keys:
                unreached.append('README.md:%d: no function %s in %s' % (number, function, path))
                continue
            by = sorted({e for k in keys for e in entries_of(k)})
            if not set(by) & set(entries):
                unreached.append('README.md:%d: %s (%s) reached by %s, not by %s' % (
                    number, function, path, ', '.join(by) or 'no entry point', ', '.join(entries)))
    report.append('readers of the README reached by none of their entry points: %d' % len(unreached))
    report += ['  ' + u for u in unreached]
    if failed:
        report.append('replays that failed: ' + ', '.join(failed))
    with open(os.path.join(out, 'summary.txt'), 'w') as f:
        f.write('\n'.join(report) + '\n')
    print('\n'.join(report))

    with open(os.path.join(out, 'functions.txt'), 'w') as f:
        for key in sorted(functions):
            f.write('%s:%d %s: %s\n' % (key[0], key[1], key[2], ', '.join(entries_of(key)) or '-'))
    for path in args.functions:
        for key in sorted(k for k in functions if k[0] == os.path.normpath(path)):
            print('%s:%d %s: %s' % (key[0], key[1], key[2], ', '.join(entries_of(key)) or '-'))
    return 1 if failed or unreached else 0


if __name__ == '__main__':
    sys.exit(main())
