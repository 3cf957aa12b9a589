#!/usr/bin/env python3
"""scripts/layout-check.py [TREE]: checks the layout of folders and libraries (default: this tree).

1. No folder holds more than 100 production files (.cpp and .h; *_test.cpp, *_fuzz.cpp,
   *testing.h and everything below a testing/ folder are not counted, nor bench/ and
   testdata/).
2. Every *testing.h lies below a testing/ folder, and no production file includes a file
   below a testing/ folder.
3. The libraries' link graph (CMake's --graphviz of a fresh configure in a scratch folder)
   has no cycle, and each edge runs to a library of a lower level in LEVELS: the
   platform, the framework, Korvex's subsystems, Talvix and Brennet, the host on top, and
   inside a split folder its own order. A library missing from LEVELS is reported.
4. The includes agree with the link graph: a production file of a library includes only
   headers of that library or of libraries that it links, directly or through others. The
   folder of a header belongs to the library whose sources (CMake's file API) lie in it,
   or, for a folder of headers only, in the folders nearest to it.
Exits with 1 when a check fails.
"""
import collections
import json
import os
import re
import subprocess
import sys
import tempfile

LEVELS = {
    # platform/win's areas, and qelwin, the shared library made of their objects
    'qelwin_kernel': 100, 'qelwin_registry': 110, 'qelwin_gdi': 110, 'qelwin_windows': 120,
    'qelwin_commoncontrols': 130, 'qelwin_dde': 130, 'qelwin': 140,
    'qelcom': 200, 'qelafx': 210, 'qelatl': 220, 'qeldao': 230,
    'qelcommon': 300,
    'korvex_symdb': 400,
    # Korvex/progfiles: the reader base, the formats, the table of formats
    'korvex_progbase': 410, 'korvex_demangle': 410, 'korvex_intelhex': 410, 'korvex_dwarf': 420,
    'korvex_elf': 430, 'korvex_eomf': 430, 'korvex_gnu166': 430, 'korvex_tasking': 430,
    'korvex_progfiles': 440,
    'korvex_expr': 500, 'korvex_windows': 510, 'korvex_symserver': 520, 'Korvex': 530,
    'qellisttree': 600, 'qellisttreescene': 610, 'talvix_controls': 620, 'Talvix': 630,
    'brennet': 600, 'Brennet': 610,
    # the host stand-in: its doubles, the X32 peer, the session interpreter
    'qelhostlib': 700, 'qelx32peerlib': 700, 'qelhostsession': 710,
    # test support and test doubles, above everything they stand in for
    'korvex_progfiles_testing': 800, 'qelwin_testmodule': 800, 'qelcom_testserver': 800,
    'brennet_dllversion': 800,
}
# Targets that only carry precompiled headers (the sanitizer build's).
IGNORED = {'qel_framework_pch', 'qel_framework_tests_pch', 'qel_platform_tests_pch'}
LIBRARY_TYPES = {'STATIC_LIBRARY', 'SHARED_LIBRARY', 'MODULE_LIBRARY', 'OBJECT_LIBRARY', 'INTERFACE_LIBRARY'}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def is_test_support(path):
    name = os.path.basename(path)
    return (name.endswith(('_test.cpp', '_fuzz.cpp', 'testing.h')) or '/testing/' in '/' + path)


def is_code(path):
    return path.endswith(('.cpp', '.h')) and not path.startswith(('bench/', 'testdata/'))


def configure(tree, scratch):
    query = os.path.join(scratch, '.cmake', 'api', 'v1', 'query')
    os.makedirs(query)
    open(os.path.join(query, 'codemodel-v2'), 'w').close()
    subprocess.run(['cmake', '-S', tree, '-B', scratch, '-G', 'Ninja', f'--graphviz={scratch}/graph.dot'],
                   capture_output=True, text=True, check=True)
    with open(f'{scratch}/graph.dot') as dot:
        graph = dot.read()
    reply = os.path.join(scratch, '.cmake', 'api', 'v1', 'reply')
    index = max(f for f in os.listdir(reply) if f.startswith('index-'))
    with open(os.path.join(reply, index)) as f:
        codemodel = json.load(open(os.path.join(reply, json.load(f)['reply']['codemodel-v2']['jsonFile'])))
    targets = {}
    for configuration in codemodel['configurations']:
        for entry in configuration['targets']:
            with open(os.path.join(reply, entry['jsonFile'])) as f:
                target = json.load(f)
            sources = [s['path'] for s in target.get('sources', []) if not os.path.isabs(s['path'])]
            targets[target['name']] = (target['type'], sources)
    return graph, targets


def library_graph(text):
    nodes = {n: (l, s) for n, l, s in re.findall(r'"(node\d+)" \[ label = "([^"]+)", shape = (\w+) \];', text)}
    # Libraries: static (octagon), shared (doubleoctagon), module (tripleoctagon), object
    # (hexagon) and interface (pentagon) targets; packages found outside are named with
    # '::' or as files.
    libraries = {n: l for n, (l, s) in nodes.items()
                 if s in ('octagon', 'doubleoctagon', 'tripleoctagon', 'hexagon', 'pentagon')
                 and '::' not in l and '/' not in l and l not in IGNORED}
    edges = set()
    for a, b in re.findall(r'"(node\d+)" -> "(node\d+)"', text):
        if a in libraries and b in libraries:
            edges.add((libraries[a], libraries[b]))
    return sorted(set(libraries.values())), sorted(edges)


def check_graph(libraries, edges):
    failures = []
    for library in libraries:
        if library not in LEVELS:
            failures.append(f'{library}: no level')
    for a, b in edges:
        if a in LEVELS and b in LEVELS and LEVELS[a] <= LEVELS[b]:
            failures.append(f'{a} -> {b}: runs upward or sideways ({LEVELS[a]} -> {LEVELS[b]})')
    graph = collections.defaultdict(list)
    for a, b in edges:
        graph[a].append(b)
    state = {}

    def visit(node, path):
        state[node] = 'open'
        for nxt in graph[node]:
            if state.get(nxt) == 'open':
                failures.append('cycle: ' + ' -> '.join(path[path.index(nxt):] + [nxt]))
            elif nxt not in state:
                visit(nxt, path + [nxt])
        state[node] = 'done'

    for library in libraries:
        if library not in state:
            visit(library, [library])
    return failures


def check_files(tree, files):
    failures = []
    counts = collections.Counter(os.path.dirname(f) for f in files if is_code(f) and not is_test_support(f))
    for folder, count in sorted(counts.items()):
        if count > 100:
            failures.append(f'{folder}: {count} production files')
    for f in files:
        if f.endswith('testing.h') and '/testing/' not in f:
            failures.append(f'{f}: test support outside a testing/ folder')
    return counts, failures


def resolver(files):
    tails = collections.defaultdict(list)
    for f in files:
        parts = f.split('/')
        for i in range(len(parts)):
            tails['/'.join(parts[i:])].append(f)
    fileset = set(files)

    def resolve(source, kind, name):
        beside = os.path.normpath(os.path.join(os.path.dirname(source), name))
        return [beside] if kind == '"' and beside in fileset else tails.get(name, [])
    return resolve


def folder_owners(files, targets, libraries):
    owners = collections.defaultdict(set)
    for name, (kind, sources) in targets.items():
        if name in libraries and kind in LIBRARY_TYPES:
            for s in sources:
                if is_code(s) and not is_test_support(s):
                    owners[os.path.dirname(s)].add(name)
    owned = {folder: next(iter(names)) for folder, names in owners.items() if len(names) == 1}

    def owner(folder):
        if folder in owned:
            return owned[folder]
        # A folder of headers only: the library of the nearest folders with sources.
        best, names = -1, set()
        for other, name in owned.items():
            common = len(os.path.commonpath([folder, other]).split('/')) if os.path.commonpath([folder, other]) else 0
            if common > best:
                best, names = common, {name}
            elif common == best:
                names.add(name)
        return next(iter(names)) if len(names) == 1 else None
    return owner


def check_includes(tree, files, targets, libraries, edges):
    failures = []
    resolve = resolver(files)
    links = collections.defaultdict(set)
    for a, b in edges:
        links[a].add(b)

    def reach(a, seen=None):
        seen = seen if seen is not None else set()
        for b in links[a]:
            if b not in seen:
                seen.add(b)
                reach(b, seen)
        return seen
    reachable = {library: reach(library) | {library} for library in libraries}
    owner = folder_owners(files, targets, libraries)
    checked = 0
    for name, (kind, sources) in sorted(targets.items()):
        if name not in libraries:
            continue
        for source in sources:
            if not is_code(source) or is_test_support(source):
                continue
            with open(os.path.join(tree, source), errors='replace') as text:
                includes = INCLUDE.findall(text.read())
            for quote, header in includes:
                for target in resolve(source, quote, header):
                    if '/testing/' in '/' + target:
                        failures.append(f'{source} includes {target}, which is test support')
                        continue
                    if not is_code(target):
                        continue
                    library = owner(os.path.dirname(target))
                    checked += 1
                    if library is not None and library not in reachable[name]:
                        failures.append(f'{source} ({name}) includes {target} of {library}, which it does not link')
    return checked, failures


def main():
    tree = sys.argv[1] if len(sys.argv) > 1 else '.'
    tree = subprocess.run(['git', '-C', tree, 'rev-parse', '--show-toplevel'], capture_output=True, text=True,
                          check=True).stdout.strip()
    files = subprocess.run(['git', '-C', tree, 'ls-files'], capture_output=True, text=True,
                           check=True).stdout.split()
    counts, failures = check_files(tree, files)
    with tempfile.TemporaryDirectory() as scratch:
        graph, targets = configure(tree, scratch)
    libraries, edges = library_graph(graph)
    failures += check_graph(libraries, edges)
    checked, include_failures = check_includes(tree, files, targets, set(libraries), edges)
    failures += include_failures
    print('largest folders:', ', '.join(f'{f} {c}' for f, c in counts.most_common(6)))
    print(f'library graph: {len(libraries)} libraries, {len(edges)} edges; {checked} includes of production files')
    for a, b in edges:
        print(f'  {a} -> {b}')
    for failure in failures:
        print('FAIL', failure)
    print('layout-check:', 'failed' if failures else 'passed')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
