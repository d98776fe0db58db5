#!/usr/bin/env python3
"""The layer check on small trees: a clean one passes, and each kind of fault is found and
named by file and line."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
import check_layers  # noqa: E402

CLEAN_TREE = {
    "CMakeLists.txt": "add_subdirectory(platform)\n",
    "common/work.h": "#include <functional>\n",
    "common/CMakeLists.txt": "vornel_add_header_library(vornel_common)\n",
    "platform/CMakeLists.txt": (
        "vornel_add_library(vornel_platform code_page.cpp)\n"
        "target_link_libraries(vornel_platform PRIVATE vornel_common ICU::uc)\n"),
    "platform/code_page.h": "#pragma once\n#include <queue>\n#include <string>\n",
    "platform/code_page.cpp": ('#include "platform/code_page.h"\n'
                               '#include "common/work.h"\n#include <unicode/ucnv.h>\n'),
    "replacement/CMakeLists.txt": (
        "vornel_add_library(vornel_replacement rule.cpp)\n"
        "target_link_libraries(vornel_replacement PUBLIC vornel_common)\n"),
    "replacement/rule.cpp": '#include "common/work.h"\n',
    "converter/window/CMakeLists.txt": (
        "# The rules, free of Qt.\n"
        "vornel_add_library(vornel_converter_window_rules pane_text.cpp)\n"
        "target_link_libraries(vornel_converter_window_rules PUBLIC vornel_platform)\n"
        "find_package(Qt6 REQUIRED COMPONENTS Widgets)\n"
        "vornel_add_library(vornel_converter_window text_pane.cpp)\n"
        "target_link_libraries(vornel_converter_window PUBLIC\n"
        "  vornel_converter_window_rules Qt6::Widgets)\n"),
    "converter/window/pane_text.h": "#pragma once\n#include <string>\n",
    "converter/window/pane_text.cpp": ('#include "converter/window/pane_text.h"\n'
                                       '#include "platform/code_page.h"\n'),
    "converter/window/text_pane.h": "#pragma once\n#include <QPlainTextEdit>\n",
    "converter/window/text_pane.cpp": ('#include "converter/window/text_pane.h"\n'
                                       '#include "converter/window/pane_text.h"\n'),
    "tests/platform/code_page_test.cpp": '#include <QString>\n#include "cli/x.h"\n',
    "build/CMakeCache.txt": "",
    "build/platform/CMakeLists.txt": "target_link_libraries(vornel_platform Qt6::Core)\n",
}


def faults_of(changes):
    """The faults the check finds in CLEAN_TREE with changes applied (None removes a file)."""
    files = dict(CLEAN_TREE)
    files.update(changes)
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            if text is None:
                continue
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as file:
                file.write(text)
        return check_layers.Tree(root).check()


class CheckLayersTest(unittest.TestCase):
    def test_clean_tree_passes(self):
        # Qt in a window's own sources, Qt and other layers in tests, <queue>, a build folder
        # that links Qt: none of them is a fault.
        self.assertEqual(faults_of({}), [])

    def test_each_fault_is_found_where_it_is(self):
        cases = [
            ("include from a folder above",
             {"replacement/rule.cpp": '#include "common/work.h"\n#include "platform/code_page.h"\n'},
             ["replacement/rule.cpp:2:", '"platform/code_page.h"', "platform/"]),
            ("a Qt header in a Qt-free folder",
             {"platform/code_page.h": "#pragma once\n#include <string>\n#include <QString>\n"},
             ["platform/code_page.h:3:", "<QString>"]),
            ("a Qt header in a Qt-free folder through Qt's own folder",
             {"common/work.h": "#include <QtCore/qstring.h>\n"}, ["common/work.h:1:"]),
            ("a rules source reaching Qt through a header of its folder",
             {"converter/window/pane_text.h": '#pragma once\n#include "converter/window/text_pane.h"\n'},
             ["converter/window/pane_text.h:2", "text_pane.h:2 <QPlainTextEdit>",
              "vornel_converter_window_rules"]),
            ("a Qt-free library linking Qt through another library",
             {"replacement/CMakeLists.txt": (
                 "vornel_add_library(vornel_replacement rule.cpp)\n"
                 "target_link_libraries(vornel_replacement PUBLIC vornel_helper)\n"
                 "add_library(vornel_helper STATIC helper.cpp)\n"
                 "target_link_libraries(vornel_helper PRIVATE Qt6::Core)\n")},
             ["vornel_replacement links Qt (vornel_replacement -> vornel_helper -> Qt6::Core)"]),
            ("a link to a folder above",
             {"replacement/CMakeLists.txt": (
                 "vornel_add_library(vornel_replacement rule.cpp)\n"
                 "target_link_libraries(vornel_replacement\n  PRIVATE vornel_platform)\n")},
             ["replacement/CMakeLists.txt:2:", "links vornel_platform of platform/"]),
            ("Qt looked for in a Qt-free folder",
             {"platform/CMakeLists.txt": CLEAN_TREE["platform/CMakeLists.txt"]
              + "find_package(Qt6 REQUIRED COMPONENTS Core)\n"},
             ["platform/CMakeLists.txt:3:", "looks for Qt"]),
        ]
        for name, changes, expected in cases:
            with self.subTest(name):
                faults = faults_of(changes)
                self.assertTrue(faults, "no fault found")
                self.assertTrue(any(all(part in f for part in expected) for f in faults),
                                f"no fault names {expected}: {faults}")

    def test_main_exits_1_on_a_fault(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "platform"))
            with open(os.path.join(root, "platform", "a.cpp"), "w") as file:
                file.write("#include <QObject>\n")
            self.assertEqual(check_layers.main(["check_layers.py", root]), 1)


if __name__ == "__main__":
    unittest.main()
