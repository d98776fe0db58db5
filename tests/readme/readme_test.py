#!/usr/bin/env python3
"""Keeps README.md true: its tables are well formed, its table of how the two programs read a
dictionary line agrees with what `vornel` converts and what `vornel --check` says, and its
commands run as written from a fresh clone.

The convention for the README's code blocks (also stated in a comment at its top):
- A ```sh block is run with bash (-e, -u, pipefail) and must succeed. The blocks run in the
  README's order in one fresh folder, as a reader who follows it would run them: a file one
  block makes is there for the next.
- A ```console block is a transcript: each line starting with "$ " is run, and what it prints
  (standard output and standard error) must be the lines under it, up to the next "$ " line;
  a line "..." stands for any further lines.
- A block right after an HTML comment that reads "readme-test: skip: REASON" is not run
  (installing packages, starting a window). Blocks of any other kind (```, ```text) are not
  commands.
The fresh folder holds a copy of the repository's dic/ and docs/, `build` standing for the
build folder, and a home of its own; `vornel` on the PATH is the built one.

  readme_test.py SOURCE_DIR BUILD_DIR
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = ""
BUILD_DIR = ""
SKIP_MARKER = re.compile(r"^<!--\s*readme-test:\s*skip:\s*\S.*-->\s*$")
COMMAND_TIMEOUT_SECONDS = 60


def read_readme():
    with open(os.path.join(SOURCE_DIR, "README.md"), encoding="utf-8") as readme:
        return readme.read().split("\n")


def code_blocks(lines):
    """Yields (kind, first line number, body lines, skipped) for every fenced block."""
    index = 0
    while index < len(lines):
        match = re.match(r"^```(\S*)\s*$", lines[index])
        if not match:
            index += 1
            continue
        start = index
        end = start + 1
        while end < len(lines) and lines[end] != "```":
            end += 1
        previous = start - 1
        while previous >= 0 and not lines[previous].strip():
            previous -= 1
        skipped = previous >= 0 and bool(SKIP_MARKER.match(lines[previous]))
        yield match.group(1), start + 1, lines[start + 1 : end], skipped
        index = end + 1


def table_rows(lines, start):
    """The cells of each row of the table whose header is at lines[start]."""
    rows = []
    index = start
    while index < len(lines) and lines[index].startswith("|"):
        cells = [cell.strip() for cell in lines[index].strip().strip("|").split("|")]
        rows.append(cells)
        index += 1
    return rows


class Folder:
    """A fresh folder laid out like a clone after the build, with a home of its own."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="vornel-readme-")
        for folder in ("dic", "docs"):
            shutil.copytree(os.path.join(SOURCE_DIR, folder), os.path.join(self.path, folder))
        os.symlink(BUILD_DIR, os.path.join(self.path, "build"))
        bin_folder = os.path.join(self.path, ".bin")
        os.mkdir(bin_folder)
        os.symlink(os.path.join(BUILD_DIR, "cli", "vornel"), os.path.join(bin_folder, "vornel"))
        home = os.path.join(self.path, ".home")
        os.mkdir(home)
        self.environment = {
            "PATH": bin_folder + ":/usr/bin:/bin",
            "HOME": home,
            "LANG": "C.UTF-8",
            # No installed dictionaries: only the copied dic/ and the home's own.
            "XDG_DATA_DIRS": os.path.join(self.path, ".no-data"),
        }

    def run(self, script):
        return subprocess.run(
            ["bash", "-euo", "pipefail", "-c", script],
            cwd=self.path,
            env=self.environment,
            stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT,
            timeout=COMMAND_TIMEOUT_SECONDS,
            check=False,
        )

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


def transcript_steps(body):
    """(command, expected lines, whether more lines may follow) of a console block."""
    steps = []
    for line in body:
        if line.startswith("$ "):
            steps.append([line[2:], [], False])
        elif not steps:
            raise ValueError("a console block must start with a '$ ' line: " + line)
        elif line == "...":
            steps[-1][2] = True
        else:
            steps[-1][1].append(line)
    return steps


class ReadmeTest(unittest.TestCase):
    def setUp(self):
        self.lines = read_readme()

    def test_tables_are_well_formed(self):
        index = 0
        while index < len(self.lines):
            line = self.lines[index]
            if line.startswith("|") and index + 1 < len(self.lines):
                rows = table_rows(self.lines, index)
                header = len(rows[0])
                self.assertTrue(
                    len(rows) >= 2 and all(re.fullmatch(r":?-+:?", cell) for cell in rows[1]),
                    f"README.md:{index + 1}: a table without a delimiter row",
                )
                for offset, row in enumerate(rows):
                    self.assertEqual(
                        len(row), header, f"README.md:{index + offset + 1}: {len(row)} cells, "
                        f"the header has {header}")
                index += len(rows)
            else:
                index += 1

    def test_every_command_runs_as_written(self):
        folder = Folder()
        self.addCleanup(folder.remove)
        ran = 0
        for kind, line, body, skipped in code_blocks(self.lines):
            if skipped or kind not in ("sh", "console"):
                continue
            ran += 1
            if kind == "sh":
                result = folder.run("\n".join(body))
                self.assertEqual(result.returncode, 0,
                                 f"README.md:{line}: the block failed:\n"
                                 + result.stdout.decode("utf-8", "replace"))
                continue
            for command, expected, more in transcript_steps(body):
                result = folder.run(command)
                printed = result.stdout.decode("utf-8", "replace").split("\n")
                if printed and printed[-1] == "":
                    printed.pop()
                shown = printed[: len(expected)] if more else printed
                self.assertEqual(shown, expected, f"README.md:{line}: $ {command}")
        self.assertGreater(ran, 0, "no command block was found")

    def test_the_table_of_readers_agrees_with_conversion_and_check(self):
        """The cells of "how the two programs read a line" decide what each reader must do."""
        start = self.lines.index(
            "The desktop converter (and `vornel`) and the browser read a line differently:") + 2
        rows = {row[0]: row[1:] for row in table_rows(self.lines, start)[2:]}
        folder = Folder()
        self.addCleanup(folder.remove)

        def convert(rules, dictionary, text):
            with open(os.path.join(folder.path, "d.dic"), "wb") as file:
                file.write(dictionary.encode("utf-8"))
            with open(os.path.join(folder.path, "in.txt"), "wb") as file:
                file.write(text.encode("utf-8"))
            converted = folder.run(f"vornel {rules} d.dic in.txt")
            checked = folder.run(f"LANG=en_US.UTF-8 vornel --check {rules} d.dic")
            return converted, checked.stdout.decode("utf-8")

        for column, rules in enumerate(("", "--browser-rules")):
            with self.subTest(reader=rules or "converter"):
                # Comments: lines that would be pairs under either reader's separator.
                comments = rows["comments"][column].startswith("lines starting with")
                converted, checked = convert(rules, "#a b\n;c d\n'e f\n", "#a ;c 'e")
                self.assertEqual(converted.stdout.decode(), "#a ;c 'e" if comments else "b d f")
                self.assertEqual(checked, "")

                # The separator: which one a line with both is cut at.
                tab_first = rows["separator"][column].startswith("the first TAB")
                converted, checked = convert(rules, "a b\tc\n", "a b")
                self.assertEqual(converted.stdout.decode(), "c" if tab_first else "b\tc b")
                splits_differ = (rows["separator"][0].split(";")[0]
                                 != rows["separator"][1].split(";")[0])
                self.assertEqual("split this line differently" in checked, splits_differ, checked)

                # Escapes.
                escapes = not rows["escapes"][column].startswith("none")
                converted, _ = convert(rules, "k x\\sy\n", "k")
                self.assertEqual(converted.stdout.decode(), "x y" if escapes else "x\\sy")

                # An empty line.
                skipped = rows["empty line, line without separator"][column] == "skipped"
                converted, checked = convert(rules, "a b\n\nc d\n", "a c")
                self.assertEqual(converted.returncode, 0 if skipped else 1)
                self.assertEqual("error: empty line" in checked, not skipped, checked)

                # A lone CR.
                lone_cr_ends_line = ", CR or" in rows["line breaks"][column]
                converted, checked = convert(rules, "a b\rc d\n", "a c")
                self.assertEqual(converted.stdout.decode(),
                                 "b d" if lone_cr_ends_line else "b\rc d c")
                self.assertIn("a lone CR", checked)


if __name__ == "__main__":
    SOURCE_DIR, BUILD_DIR = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
