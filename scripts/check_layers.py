#!/usr/bin/env python3
"""Checks the layers of the source tree without building it.

- A library folder includes headers only from itself and the folders below it in LAYERS,
  and its CMake targets link only libraries of those folders.
- The Qt-free folders (QT_FREE), and the sources of every *_rules library, include no Qt
  header, not even through a header of their own folder, and link no Qt, not even through
  another library.

Usage: check_layers.py [REPOSITORY_ROOT]. Prints one line per fault and exits 1 when there
is any, 0 when the tree keeps its layers.
"""

import os
import re
import sys

# Each library folder and the folders whose headers it may include and whose libraries it
# may link. The arrows point down only: nothing below may name what is above it.
LAYERS = {
    "common": [],
    "platform": ["common"],
    "replacement": ["common"],
    "background": ["common"],
    "converter/engine": ["common", "platform", "replacement"],
    "browser/engine": ["common", "platform", "replacement"],
    "batch": ["common", "platform", "replacement", "converter/engine", "browser/engine"],
    "cli": ["common", "platform", "replacement", "converter/engine", "browser/engine", "batch"],
    "libvornel": ["common", "platform", "replacement", "converter/engine", "browser/engine",
                  "batch", "cli"],
    "desktop": [],
    "converter/window": ["common", "platform", "replacement", "background", "converter/engine",
                         "desktop"],
    "browser/window": ["common", "platform", "replacement", "background", "browser/engine",
                       "desktop"],
    # The benchmarks measure everything, the windows included.
    "bench": ["common", "platform", "replacement", "background", "converter/engine",
              "browser/engine", "desktop", "converter/window", "browser/window", "batch", "cli",
              "libvornel"],
    # Helpers of the tests, some shared with the fuzz targets (the reference codecs).
    "tests/support": ["common", "platform"],
    "fuzz": ["common", "platform", "replacement", "converter/engine", "browser/engine", "batch",
             "cli", "tests/support"],
}

# Folders whose every source and library stays free of Qt. The windows' folders hold Qt code,
# but their *_rules libraries do not.
QT_FREE = ["common", "platform", "replacement", "background", "converter/engine",
           "browser/engine", "batch", "cli", "libvornel", "fuzz"]

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
# <QString>, <QtCore/qstring.h>, <qglobal.h>; not <queue>.
QT_HEADER = re.compile(r"^(Q[A-Za-z]\w*|Qt\w*/.*|q\w+\.h)$")
QT_LIBRARY = re.compile(r"^(Qt[0-9]*::|Qt[0-9]*\w*$)")
CMAKE_COMMAND = re.compile(r"\b(\w+)\s*\(([^()]*)\)")
LIBRARY_COMMANDS = ("add_library", "vornel_add_library", "vornel_add_header_library")
TARGET_COMMANDS = LIBRARY_COMMANDS + ("add_executable",)
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE"}


def layer_of(path):
    """The LAYERS folder that holds path (relative to the root), the longest that matches."""
    best = None
    for folder in LAYERS:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


class Tree:
    def __init__(self, root):
        self.root = root
        self.faults = []

    def read(self, path):
        with open(os.path.join(self.root, path), encoding="utf-8", errors="replace") as file:
            return file.read()

    def files(self, folder, suffixes):
        top = os.path.join(self.root, folder)
        for directory, subfolders, names in os.walk(top):
            subfolders[:] = sorted(s for s in subfolders if not s.startswith("."))
            for name in sorted(names):
                if name.endswith(suffixes):
                    yield os.path.relpath(os.path.join(directory, name), self.root)

    def fault(self, where, what):
        self.faults.append(f"{where}: {what}")

    # --- includes ---------------------------------------------------------------------

    def includes(self, path):
        """(line, bracket, name, repository path or None) for each #include of path."""
        text = self.read(path)
        for match in INCLUDE.finditer(text):
            bracket, name = match.group(1), match.group(2)
            resolved = None
            if bracket == '"':
                for candidate in (name, os.path.join(os.path.dirname(path), name)):
                    candidate = os.path.normpath(candidate)
                    if os.path.isfile(os.path.join(self.root, candidate)):
                        resolved = candidate
                        break
            yield line_of(text, match.start()), bracket, name, resolved

    def check_includes(self, path):
        own = layer_of(path)
        allowed = set(LAYERS[own]) | {own}
        for line, bracket, name, resolved in self.includes(path):
            if resolved is None:
                continue
            layer = layer_of(resolved)
            if layer not in allowed:
                self.fault(f"{path}:{line}",
                           f'includes "{name}" from {layer or os.path.dirname(resolved)}/, '
                           f"which {own}/ may not use (it may use: "
                           f"{', '.join(sorted(allowed)) or 'nothing'})")

    def qt_include_chain(self, path, seen):
        """The chain of includes from path to a Qt header, or None when there is none."""
        if path in seen:
            return None
        seen.add(path)
        for line, bracket, name, resolved in self.includes(path):
            if bracket == "<" and QT_HEADER.match(name):
                return [f"{path}:{line} <{name}>"]
            if resolved is not None:
                chain = self.qt_include_chain(resolved, seen)
                if chain:
                    return [f"{path}:{line}"] + chain
        return None

    def check_qt_free_source(self, path, why):
        chain = self.qt_include_chain(path, set())
        if chain:
            self.fault(chain[0].split(" ")[0],
                       f"includes a Qt header ({' -> '.join(chain)}), but {why} stays free of Qt")

    # --- CMake ------------------------------------------------------------------------

    def cmake_commands(self):
        """(CMakeLists path, line, command, arguments) for every command of the tree."""
        for directory, subfolders, names in os.walk(self.root):
            relative = os.path.relpath(directory, self.root)
            subfolders[:] = sorted(
                s for s in subfolders
                if not s.startswith(".") and not s.startswith("build")
                and not os.path.exists(os.path.join(directory, s, "CMakeCache.txt")))
            if "CMakeLists.txt" not in names:
                continue
            path = os.path.normpath(os.path.join(relative, "CMakeLists.txt"))
            text = re.sub(r"#[^\n]*", "", self.read(path))
            for match in CMAKE_COMMAND.finditer(text):
                arguments = [a.strip('"') for a in match.group(2).split()]
                yield path, line_of(text, match.start()), match.group(1).lower(), arguments

    def check_cmake(self, rules_sources):
        folder_of_target = {}
        links = {}
        qt_packages = []
        for path, line, command, arguments in self.cmake_commands():
            folder = os.path.dirname(path)
            if command in TARGET_COMMANDS and arguments:
                folder_of_target[arguments[0]] = (folder, f"{path}:{line}")
                if command == "vornel_add_library" and arguments[0].endswith("_rules"):
                    for source in arguments[1:]:
                        rules_sources.append((os.path.normpath(os.path.join(folder, source)),
                                              arguments[0]))
            elif command == "target_link_libraries" and arguments:
                named = [a for a in arguments[1:] if a not in LINK_KEYWORDS]
                links.setdefault(arguments[0], []).extend((n, f"{path}:{line}") for n in named)
            elif command == "find_package" and arguments and arguments[0].startswith("Qt"):
                qt_packages.append((folder, f"{path}:{line}"))

        for folder, where in qt_packages:
            layer = layer_of(folder)
            if layer in QT_FREE:
                self.fault(where, f"{layer}/ looks for Qt, but it stays free of Qt")

        def qt_chain(target, seen):
            if target in seen:
                return None
            seen.add(target)
            for name, where in links.get(target, []):
                if QT_LIBRARY.match(name):
                    return [target, name]
                chain = qt_chain(name, seen)
                if chain:
                    return [target] + chain
            return None

        for target, (folder, where) in sorted(folder_of_target.items()):
            layer = layer_of(folder)
            if layer is None:
                continue
            allowed = set(LAYERS[layer]) | {layer}
            for name, link_where in links.get(target, []):
                if name in folder_of_target:
                    linked_layer = layer_of(folder_of_target[name][0])
                    if linked_layer is not None and linked_layer not in allowed:
                        self.fault(link_where, f"{target} links {name} of {linked_layer}/, "
                                               f"which {layer}/ may not use")
            if layer in QT_FREE or target.endswith("_rules"):
                chain = qt_chain(target, set())
                if chain:
                    self.fault(where, f"{target} links Qt ({' -> '.join(chain)}), "
                                      f"but it stays free of Qt")

    def check(self):
        rules_sources = []
        self.check_cmake(rules_sources)
        for folder in LAYERS:
            if not os.path.isdir(os.path.join(self.root, folder)):
                continue
            for path in self.files(folder, SOURCE_SUFFIXES):
                if layer_of(path) != folder:
                    continue  # a folder of its own further down
                self.check_includes(path)
                if folder in QT_FREE:
                    self.check_qt_free_source(path, f"{folder}/")
        for path, library in rules_sources:
            if os.path.isfile(os.path.join(self.root, path)):
                self.check_qt_free_source(path, library)
            header = os.path.splitext(path)[0] + ".h"
            if path != header and os.path.isfile(os.path.join(self.root, header)):
                self.check_qt_free_source(header, library)
        return self.faults


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    faults = Tree(os.path.abspath(root)).check()
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} layer fault(s): see the LAYERS table in {argv[0]}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
