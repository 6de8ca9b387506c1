#!/usr/bin/env python3
"""The include-graph check against a small tree of its own: which includes it lets through and
which it refuses."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', 'scripts'))
import check_includes  # noqa: E402

HEADERS = [
    'platform/files.h', 'platform/codepage.h', 'service/http_client.h', 'service/text_utils.h',
    'dui/core/window_api.h', 'dui/core/internal/window_table.h', 'dui/controls/control_ui.h',
    'dui/resources/resource_manager.h', 'dui/builder/window_impl_base.h',
    'dui/desktop/clipboard.h', 'engine/cef_webkit_ui.h', 'engine/internal/browser_page.h',
    'ui/frame_wnd.h', 'app/config.h', 'store/history_store.h', 'updater/http_client.h', 'updater/window/update_wnd.h',
]

# (including file, include line, the offence's words or None when it is allowed)
CASES = [
    ('service/a.cpp', '"platform/files.h"', None),
    ('platform/a.cpp', '"service/http_client.h"', 'platform/ may not use it'),
    ('service/a.cpp', '"dui/core/window_api.h"', 'service/ may not use it'),
    ('dui/core/a.cpp', '"dui/controls/control_ui.h"', 'dui/core/ may not use it'),
    ('dui/controls/a.cpp', '"dui/resources/resource_manager.h"', None),
    ('dui/resources/a.cpp', '"dui/controls/control_ui.h"', 'dui/resources/ may not use it'),
    ('dui/desktop/a.cpp', '"dui/core/internal/window_table.h"', None),
    ('dui/desktop/a.cpp', '"dui/builder/window_impl_base.h"', 'dui/desktop/ may not use it'),
    ('engine/a.cpp', '"dui/controls/control_ui.h"', None),
    ('engine/a.cpp', '"dui/desktop/clipboard.h"', 'engine/ may not use it'),
    ('engine/a.cpp', '"ui/frame_wnd.h"', 'engine/ may not use it'),
    ('engine/a.cpp', '"engine/internal/browser_page.h"', None),
    ('ui/a.cpp', '"engine/cef_webkit_ui.h"', None),
    ('ui/a.cpp', '"store/history_store.h"', None),
    ('app/a.cpp', '"store/history_store.h"', None),
    ('store/a.cpp', '"platform/files.h"', None),
    ('store/a.cpp', '"service/text_utils.h"', 'store/ may not use it'),
    ('engine/a.cpp', '"store/history_store.h"', 'engine/ may not use it'),
    ('service/a.cpp', '"store/history_store.h"', 'service/ may not use it'),
    ('ui/a.cpp', '"engine/internal/browser_page.h"', 'internal to engine/'),
    ('ui/a.cpp', '"dui/core/internal/window_table.h"', 'internal to dui/'),
    ('tests/engine/a.cpp', '"engine/internal/browser_page.h"', None),
    ('tests/ui/a.cpp', '"engine/internal/browser_page.h"', 'internal to engine/'),
    ('ui/a.cpp', '"app/config.h"', 'nothing outside app/ uses app/'),
    ('tests/ui/a.cpp', '"app/config.h"', 'nothing outside app/ uses app/'),
    ('tests/app/a.cpp', '"app/config.h"', None),
    ('app/a.cpp', '"ui/frame_wnd.h"', None),
    ('updater/a.cpp', '"updater/http_client.h"', None),
    ('updater/a.cpp', '"updater/window/update_wnd.h"', 'updater/ may not use it'),
    ('updater/a.cpp', '"dui/core/window_api.h"', 'updater/ may not use it'),
    ('updater/window/a.cpp', '"dui/builder/window_impl_base.h"', None),
    ('updater/main.cpp', '"updater/window/update_wnd.h"', None),
    ('updater/a.cpp', '"service/http_client.h"', 'updater/ may not use it'),
    ('tools/a.cpp', '"service/text_utils.h"', None),
    ('tools/a.cpp', '"service/http_client.h"', 'tools/ may not use it'),
    ('ui/a.cpp', '<QWebEngineView>', 'only engine/ includes Qt WebEngine'),
    ('ui/a.h', '<QtWebEngineCore/QWebEngineProfile>', 'only engine/ includes Qt WebEngine'),
    ('engine/a.cpp', '<QWebEngineView>', None),
    ('ui/a.cpp', '<QWidget>', None),
    ('ui/a.cpp', '"frame_wnd.h"', 'not a path from the repository root'),
    ('ui/a.cpp', '"ui/missing.h"', 'not a path from the repository root'),
]


class IncludeRules(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name
        for header in HEADERS:
            os.makedirs(os.path.join(self.root, os.path.dirname(header)), exist_ok=True)
            open(os.path.join(self.root, header), 'w').close()

    def tearDown(self):
        self.folder.cleanup()

    def test_each_include_is_allowed_or_refused(self):
        for path, include, offence in CASES:
            with self.subTest(path=path, include=include):
                found = check_includes.offences_of(self.root, path, f'#include {include}\n')
                if offence is None:
                    self.assertEqual(found, [])
                else:
                    self.assertEqual(len(found), 1, found)
                    self.assertIn(offence, found[0])
                    self.assertTrue(found[0].startswith(f'{path}:1: '), found[0])

    def test_a_tree_with_an_upward_include_fails_and_names_it(self):
        with open(os.path.join(self.root, 'platform', 'files.h'), 'w') as header:
            header.write('#pragma once\n\n#include "service/http_client.h"\n')
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            self.assertEqual(check_includes.main(['check_includes', self.root]), 1)
        self.assertIn('platform/files.h:3: includes "service/http_client.h"', printed.getvalue())

    def test_a_clean_tree_passes(self):
        with open(os.path.join(self.root, 'ui', 'frame_wnd.h'), 'w') as header:
            header.write('#pragma once\n#include <QWidget>\n\n#include "engine/cef_webkit_ui.h"\n')
        self.assertEqual(check_includes.main(['check_includes', self.root]), 0)


if __name__ == '__main__':
    unittest.main()
