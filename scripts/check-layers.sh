#!/usr/bin/env bash
# The layering check: every `#include "<module>/..."` in libs/ and apps/ names a module that the including
# module declares (directly, or through the public DEPS of what it declares), never one that stands above
# it; and inside a module that orders its sub-folders (a LAYERS file in its folder), no sub-folder includes
# one above it.
#
# The order is the one the build declares: the DEPS, PRIVATE_DEPS and TEST_DEPS of each `vx_module` call
# (library sources may use DEPS and PRIVATE_DEPS, the tests/ folder TEST_DEPS too), and for the programs
# under apps/ what their CMakeLists.txt links. Nothing of it is restated here.
#
# LAYERS: one line per level, the top level first; the sub-folders named on one line stand side by side and
# include none of each other. `#` starts a comment. Files loose in the module's folder stand above every
# sub-folder; the tests/ folder is not ordered.
#
# Usage: scripts/check-layers.sh [ROOT]   (ROOT: the source tree, by default the one this script is in)
# Prints each fault as file:line and why, and exits 1 when there is any.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
exec python3 - "$root" <<'PY'
import os
import re
import sys

root = os.path.abspath(sys.argv[1])
faults = []


def rel(path):
    return os.path.relpath(path, root)


def cmake_calls(text, command):
    """The argument words of each call of `command` in a CMake file (comments and quotes handled)."""
    text = re.sub(r'#[^\n]*', '', text)
    calls = []
    for m in re.finditer(r'(?<![\w-])' + re.escape(command) + r'\s*\(', text):
        depth, i = 1, m.end()
        while i < len(text) and depth:
            depth += {'(': 1, ')': -1}.get(text[i], 0)
            i += 1
        body = text[m.end():i - 1]
        calls.append([w.strip('"') for w in re.findall(r'"[^"]*"|[^\s]+', body)])
    return calls


def keyword_lists(words, keywords):
    lists, current = {k: [] for k in keywords}, None
    for w in words:
        if w in keywords:
            current = w
        elif current:
            lists[current].append(w)
    return lists


# Modules: folders under libs/ whose CMakeLists.txt calls vx_module; programs: folders under apps/.
modules = {}   # folder (relative to libs/, or apps/<name>) -> {name, deps, private, test}
target_of = {}  # target -> folder
for base in ('libs', 'apps'):
    for dirpath, dirnames, filenames in os.walk(os.path.join(root, base)):
        dirnames.sort()
        if 'CMakeLists.txt' not in filenames:
            continue
        with open(os.path.join(dirpath, 'CMakeLists.txt'), encoding='utf-8') as f:
            text = f.read()
        folder = os.path.relpath(dirpath, os.path.join(root, 'libs')) if base == 'libs' else rel(dirpath)
        if base == 'libs':
            calls = cmake_calls(text, 'vx_module')
            if not calls:
                continue
            kw = keyword_lists(calls[0], ('NAME', 'DEPS', 'PRIVATE_DEPS', 'TEST_DEPS', 'HEAVY_TESTS', 'HEAVY_UNITS'))
            if not kw['NAME']:
                faults.append(f"{rel(dirpath)}/CMakeLists.txt: vx_module without a NAME")
                continue
            modules[folder] = dict(name=kw['NAME'][0], deps=kw['DEPS'], private=kw['PRIVATE_DEPS'],
                                   test=kw['TEST_DEPS'], program=False)
            target_of[kw['NAME'][0]] = folder
        elif os.path.dirname(dirpath) == os.path.join(root, 'apps'):
            # A program: its own targets, what they link, and what its tests link besides.
            own = [c[0] for cmd in ('add_library', 'add_executable') for c in cmake_calls(text, cmd) if c]
            links = []
            for c in cmake_calls(text, 'target_link_libraries'):
                links += [w for w in c[1:] if w not in ('PUBLIC', 'PRIVATE', 'INTERFACE')]
            tests = []
            for c in cmake_calls(text, 'vx_test'):
                kw = keyword_lists(c, ('NAME', 'SOURCES', 'DEPS', 'HEAVY_TESTS', 'HEAVY_UNITS'))
                tests += kw['DEPS']
                own += kw['NAME']
            modules[folder] = dict(name=folder, deps=links, private=[], test=tests, program=True)
            for t in own:
                target_of[t] = folder

# Only our modules count; third-party and interface targets (fmt::fmt, vx_occt, ...) are passed over.
for f, m in modules.items():
    for key in ('deps', 'private', 'test'):
        m[key] = [target_of[t] for t in m[key] if t in target_of and target_of[t] != f]


def closure(folders):
    """The folders and everything their public DEPS bring, transitively."""
    seen, stack = set(), list(folders)
    while stack:
        f = stack.pop()
        if f in seen:
            continue
        seen.add(f)
        stack += modules[f]['deps']
    return seen


def everything_below(folder):
    seen, stack = set(), [d for k in ('deps', 'private', 'test') for d in modules[folder][k]]
    while stack:
        f = stack.pop()
        if f in seen:
            continue
        seen.add(f)
        stack += [d for k in ('deps', 'private', 'test') for d in modules[f][k]]
    return seen


below = {f: everything_below(f) for f in modules}
for f in sorted(modules):
    if f in below[f]:
        place = f if modules[f]['program'] else 'libs/' + f
        faults.append(f"{place}/CMakeLists.txt: {modules[f]['name']} depends on itself through its dependencies")

allowed_lib = {f: closure([f] + modules[f]['deps'] + modules[f]['private']) for f in modules}
allowed_test = {f: allowed_lib[f] | closure(modules[f]['test']) for f in modules}
lib_folders = sorted((f for f in modules if not modules[f]['program']), key=len, reverse=True)


def owner(path):
    """The module folder a file belongs to: the deepest one holding it."""
    r = rel(path)
    for f in sorted(modules, key=len, reverse=True):
        prefix = f if modules[f]['program'] else 'libs/' + f
        if r.startswith(prefix + '/'):
            return f, r[len(prefix) + 1:]
    return None, None


def included_module(name):
    for f in lib_folders:
        if name.startswith(f + '/'):
            return f, name[len(f) + 1:]
    return None, None


def read_layers(folder):
    """The sub-folders' levels from <module>/LAYERS, top first; None where the module orders none."""
    path = os.path.join(root, 'libs', folder, 'LAYERS')
    if not os.path.isfile(path):
        return None
    levels = {}
    with open(path, encoding='utf-8') as f:
        lines = [l.split('#', 1)[0].split() for l in f]
    lines = [l for l in lines if l]
    for n, names in enumerate(lines):
        for name in names:
            levels[name] = len(lines) - n   # higher stands above
    return levels


layers = {f: read_layers(f) for f in lib_folders}
include_re = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
sources = ('.cpp', '.hpp', '.h', '.cc', '.hh', '.ipp', '.inc')

for base in ('libs', 'apps'):
    for dirpath, dirnames, filenames in os.walk(os.path.join(root, base)):
        dirnames.sort()
        for fn in sorted(filenames):
            if not fn.endswith(sources):
                continue
            path = os.path.join(dirpath, fn)
            mine, inner = owner(path)
            if mine is None:
                continue
            in_tests = inner.split('/', 1)[0] == 'tests'
            allowed = allowed_test[mine] if in_tests else allowed_lib[mine]
            levels = layers.get(mine)
            my_sub = inner.split('/', 1)[0] if '/' in inner else None
            with open(path, encoding='utf-8', errors='replace') as f:
                lines = f.readlines()
            for n, line in enumerate(lines, 1):
                m = include_re.match(line)
                if not m:
                    continue
                inc, inc_inner = included_module(m.group(1))
                if inc is None:
                    continue
                where = f"{rel(path)}:{n}: \"{m.group(1)}\": "
                me = modules[mine]['name']
                them = modules[inc]['name']
                if inc != mine:
                    if mine in below[inc]:
                        faults.append(where + f"{them} stands above {me} (it depends on {me})")
                    elif inc not in allowed:
                        what = 'its tests do not' if in_tests else 'it does not'
                        faults.append(where + f"{me} includes {them}, which {what} declare"
                                      " (directly or through its dependencies)")
                    continue
                if levels is None or in_tests or my_sub is None or '/' not in inc_inner:
                    continue
                their_sub = inc_inner.split('/', 1)[0]
                if their_sub == my_sub or their_sub == 'tests':
                    continue
                if my_sub not in levels:
                    faults.append(where + f"{mine}/{my_sub} is on no line of libs/{mine}/LAYERS")
                elif their_sub not in levels:
                    faults.append(where + f"{mine}/{their_sub} is on no line of libs/{mine}/LAYERS")
                elif levels[their_sub] > levels[my_sub]:
                    faults.append(where + f"{mine}/{their_sub} stands above {mine}/{my_sub} (libs/{mine}/LAYERS)")
                elif levels[their_sub] == levels[my_sub]:
                    faults.append(where + f"{mine}/{their_sub} stands beside {mine}/{my_sub}, not below it"
                                  f" (libs/{mine}/LAYERS)")

for fault in faults:
    print(fault)
if faults:
    print(f"check-layers: {len(faults)} fault(s)", file=sys.stderr)
    sys.exit(1)
ordered = sorted('libs/' + f for f in layers if layers[f] is not None)
note = f"; sub-folders ordered in {', '.join(ordered)}" if ordered else "; no module orders its sub-folders"
print(f"check-layers: {len(modules)} modules and programs, every include declared{note}")
PY
