#!/usr/bin/env python3
"""Checks the include graph against the folder layering (the test run calls it as IncludeGraph).

Every quoted include is written from the repository root and names a file that exists; it goes
only to a folder that the including folder may use; a header under an internal/ folder is
reached only from its own top folder and that folder's tests; only the engine (and the tests and
benchmarks that drive real pages) includes Qt WebEngine; only app/ itself, its tests and the
benchmarks include an app/ header.

    scripts/check_includes.py [repository root]

Prints one line per offence and exits with 1; exits with 0 when there is none.
"""
import os
import re
import sys

# What each folder may include besides itself, lowest first. The longest matching prefix decides;
# a file's "itself" is every header whose own longest prefix is the same, so updater/ (the
# updater's Qt-free logic) does not reach into updater/window/. None: anything but the rules
# below (tests, benchmarks and fuzz targets use the libraries they exercise).
MAY_USE = {
    'platform/': [],
    'service/': ['platform/'],
    # The history's SQLite file, which of the programs' folders only ui/ and app/ use.
    'store/': ['platform/'],
    'dui/core/': ['platform/'],
    'dui/resources/': ['dui/core/', 'platform/'],
    'dui/controls/': ['dui/core/', 'dui/resources/', 'platform/'],
    'dui/builder/': ['dui/core/', 'dui/resources/', 'dui/controls/', 'platform/'],
    'dui/desktop/': ['dui/core/', 'platform/'],
    # The control base and the messages; the desktop comes in through DesktopActions.
    'engine/': ['dui/core/', 'dui/controls/', 'platform/'],
    'ui/': ['engine/', 'dui/', 'service/', 'store/', 'platform/'],
    'app/': ['ui/', 'engine/', 'dui/', 'service/', 'store/', 'platform/'],
    'updater/': ['platform/'],
    'updater/window/': ['updater/', 'dui/', 'platform/'],
    'updater/main.cpp': ['updater/', 'dui/', 'platform/'],
    'skin/': ['dui/', 'platform/'],
    # The stand-in shares nothing with the programs but their text helpers.
    'tools/': ['service/text_utils.h', 'platform/codepage.h'],
    # The button images are drawn with the skin images' canvas and pen.
    'tools/generator/': ['skin/generator/painting.h'],
    'tests/': None,
    'bench/': None,
    'fuzz/': None,
}

# Headers the build writes into its own tree.
GENERATED = {'tools/update_signing_test_key.h'}

WEBENGINE_USERS = ('engine/', 'tests/', 'bench/')
APP_USERS = ('app/', 'tests/app/', 'bench/')

QUOTED = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
ANGLED = re.compile(r'^\s*#\s*include\s+<(Qt?WebEngine[^>]*)>')
SOURCE_ENDINGS = ('.h', '.cpp', '.h.in', '.cpp.in')


def rule_of(path):
    """The MAY_USE key that governs path, or None outside the layered folders."""
    best = None
    for prefix in MAY_USE:
        if path.startswith(prefix) and (best is None or len(prefix) > len(best)):
            best = prefix
    return best


def owning_folder(path):
    """The top folder an internal header belongs to; tests/<folder>/ counts as <folder>."""
    parts = path.split('/')
    if parts[0] == 'tests' and len(parts) > 2:
        return parts[1]
    return parts[0]


def refusal(root, path, target):
    """Why path may not include the quoted target, or None when it may."""
    if target not in GENERATED and not os.path.isfile(os.path.join(root, target)):
        return 'not a path from the repository root'
    if '/internal/' in target and owning_folder(target) != owning_folder(path):
        return f'internal to {owning_folder(target)}/'
    if target.startswith('app/') and not path.startswith(APP_USERS):
        return 'nothing outside app/ uses app/'
    rule = rule_of(path)
    if rule is None or MAY_USE[rule] is None:
        return None
    if rule_of(target) == rule or any(target.startswith(p) for p in MAY_USE[rule]):
        return None
    return f'{rule} may not use it'


def offences_of(root, path, text):
    """Each offence of one file, as "path:line: includes X: why"."""
    found = []
    for number, line in enumerate(text.splitlines(), 1):
        angled = ANGLED.match(line)
        if angled and not path.startswith(WEBENGINE_USERS):
            found.append(f'{path}:{number}: includes <{angled.group(1)}>: '
                         'only engine/ includes Qt WebEngine')
        quoted = QUOTED.match(line)
        why = quoted and refusal(root, path, quoted.group(1))
        if why:
            found.append(f'{path}:{number}: includes "{quoted.group(1)}": {why}')
    return found


def source_files(root):
    for folder, subfolders, files in os.walk(root):
        # Build trees (build/, build-asan/...) and Git's own folder sit at the root.
        if folder == root:
            subfolders[:] = [s for s in subfolders if s != '.git' and not s.startswith('build')]
        for name in files:
            if name.endswith(SOURCE_ENDINGS):
                yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, '/')


def main(argv):
    default = os.path.join(os.path.dirname(__file__), '..')
    root = os.path.abspath(argv[1] if len(argv) > 1 else default)
    found = []
    for path in sorted(source_files(root)):
        with open(os.path.join(root, path), encoding='utf-8') as source:
            found.extend(offences_of(root, path, source.read()))
    for offence in found:
        print(offence)
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
