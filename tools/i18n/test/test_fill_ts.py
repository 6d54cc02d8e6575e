#!/usr/bin/env python3
"""Tests of fill_ts.py and of the project's Russian table.

The .ts files are read back with ElementTree, not with the script's own parsing, so a fault in
the script's escaping shows. When the Qt tools are there (LUPDATE, LRELEASE and LCONVERT in the
environment, or Qt's bin folder), the whole table also goes through lupdate, the script,
lrelease and back out of the .qm file.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "fill_ts.py")
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
PROJECT_TABLE = os.path.join(ROOT, "i18n", "ru_texts.tsv")
SAMPLE_TS = os.path.join(HERE, "sample.ts")
SAMPLE_TSV = os.path.join(HERE, "sample.tsv")


def run(*args):
    return subprocess.run(
        [sys.executable, SCRIPT, *args], capture_output=True, text=True, encoding="utf-8"
    )


def element_text(e):
    """The text of an element as Qt reads it: <byte value="xd"/> is that character."""
    if e is None:
        return None
    parts = [e.text or ""]
    for child in e:
        if child.tag == "byte":
            value = child.get("value")
            parts.append(chr(int(value[1:], 16) if value[0] in "xX" else int(value)))
        parts.append(child.tail or "")
    return "".join(parts)


def messages(ts_path):
    """[(context, source, comment, translation text, translation type, numerus)] in file order."""
    out = []
    for context in ET.parse(ts_path).getroot().iter("context"):
        name = context.findtext("name")
        for m in context.iter("message"):
            t = m.find("translation")
            out.append(
                (
                    name,
                    element_text(m.find("source")),
                    m.findtext("comment"),
                    element_text(t) if t.find("numerusform") is None else None,
                    t.get("type"),
                    m.get("numerus") == "yes",
                )
            )
    return out


def without_translations(text):
    return re.sub(r"<translation\b[^>]*?(/>|>.*?</translation>)", "<translation/>", text, flags=re.S)


class FillSample(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.out = os.path.join(self.tmp.name, "out.ts")

    def tearDown(self):
        self.tmp.cleanup()

    def test_fills_what_the_table_has_and_leaves_the_rest(self):
        result = run(SAMPLE_TS, SAMPLE_TSV, "-o", self.out)
        expected = {
            # (context, source, comment): (translation, type)
            ("Dialog", "Delete", None): ("Удалить", None),
            ("Dialog", "Ports found :\n\rDevice not found\r", None): (
                "Найдены порты :\n\rПрибор не найден\r",
                None,
            ),
            ("Dialog", "Removed long ago", None): ("Давно удалено", "vanished"),
            ("Frame", "&File", None): ("&Файл", None),
            ("Frame", 'Tom & "Jerry" <it\'s>', None): ('Том & "Джерри" <это его>', None),
            ("Frame", "Line one\nLine two\twith a tab and a \\ backslash", None): (
                "Строка один\nСтрока два\tс табуляцией и \\ обратной чертой",
                None,
            ),
            ("Frame", "   Leading blanks, trailing blank ", None): (
                "   Пробелы в начале, пробел в конце ",
                None,
            ),
            ("Frame", "Not in the table", None): ("", "unfinished"),
            ("Frame", "%n point(s)", None): (None, "unfinished"),
            ("Frame", "Delete", "menu"): ("Удалить", None),
            ("Frame", "Already done", None): ("Уже сделано", None),
            ("Frame", "Point %1 of %2", None): ("Точка %1 из %2", None),
        }
        got = {(c, s, k): (t, ty) for c, s, k, t, ty, _ in messages(self.out)}
        self.assertEqual(got, expected)
        # Unfinished ones are named in the table's notation, in file order.
        self.assertEqual(result.stdout.splitlines(), ["Not in the table", "%n point(s) (plural forms)"])
        self.assertEqual(result.returncode, 1, result.stderr)

    def test_everything_but_the_translations_stays_as_lupdate_wrote_it(self):
        run(SAMPLE_TS, SAMPLE_TSV, "-o", self.out)
        with open(SAMPLE_TS, encoding="utf-8") as f:
            before = f.read()
        with open(self.out, encoding="utf-8") as f:
            after = f.read()
        self.assertTrue(after.startswith('<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n'))
        self.assertEqual(without_translations(after), without_translations(before))

    def test_exit_status_and_where_it_writes(self):
        table = os.path.join(self.tmp.name, "complete.tsv")
        with open(SAMPLE_TSV, encoding="utf-8") as f, open(table, "w", encoding="utf-8") as g:
            g.write(f.read() + "Not in the table\tНет в таблице\n")
        cases = [
            # (table, extra arguments, exit status, still unfinished)
            (SAMPLE_TSV, [], 1, 2),
            (SAMPLE_TSV, ["--allow-missing"], 0, 2),
            (table, [], 1, 1),  # a plural message is never filled from the table
        ]
        for tsv, extra, status, unfinished in cases:
            with self.subTest(tsv=os.path.basename(tsv), extra=extra):
                ts = os.path.join(self.tmp.name, "in_place.ts")
                shutil.copy(SAMPLE_TS, ts)
                result = run(ts, tsv, *extra)
                self.assertEqual(result.returncode, status, result.stderr)
                left = [m for m in messages(ts) if m[4] == "unfinished"]
                self.assertEqual(len(left), unfinished)
        # With -o the input is not touched.
        with open(SAMPLE_TS, "rb") as f:
            original = f.read()
        run(SAMPLE_TS, SAMPLE_TSV, "-o", self.out)
        with open(SAMPLE_TS, "rb") as f:
            self.assertEqual(f.read(), original)

    def test_a_bad_table_is_refused_and_nothing_is_written(self):
        cases = [
            ("no tab", "Delete Удалить\n", "line 1: no TAB"),
            ("unknown escape", "Delete\\x\tУдалить\n", "line 1: unknown escape"),
            ("lost placeholder", "Point %1 of %2\tТочка %1\n", "line 1: the placeholders"),
            ("extra placeholder", "Delete\tУдалить %1\n", "line 1: the placeholders"),
            ("lost accelerator", "&File\tФайл\n", "line 1: '&File' has an & accelerator"),
            ("empty translation", "Delete\t \n", "line 1: empty"),
            ("two translations", "# c\nDelete\tУдалить\nDelete\tСтереть\n", "line 3:"),
        ]
        for name, table_text, message in cases:
            with self.subTest(name):
                if os.path.exists(self.out):
                    os.unlink(self.out)
                table = os.path.join(self.tmp.name, "bad.tsv")
                with open(table, "w", encoding="utf-8") as f:
                    f.write(table_text)
                result = run(SAMPLE_TS, table, "-o", self.out)
                self.assertEqual(result.returncode, 2)
                self.assertIn(message, result.stderr)
                self.assertFalse(os.path.exists(self.out))


class ProjectTable(unittest.TestCase):
    def test_the_table_is_usable(self):
        sys.path.insert(0, os.path.dirname(SCRIPT))
        import fill_ts

        table = fill_ts.read_table(PROJECT_TABLE)  # raises, naming the lines, when it is not
        self.assertTrue(table)
        # One line per text, each under the "# file:" line of the file it first appears in.
        sources = []
        group = None
        with open(PROJECT_TABLE, encoding="utf-8") as f:
            for n, line in enumerate(f, 1):
                if line.startswith("# file: "):
                    group = line[8:].strip()
                    self.assertTrue(os.path.isfile(os.path.join(ROOT, group)), f"line {n}: {group}")
                elif line.strip() and not line.startswith("#"):
                    self.assertIsNotNone(group, f"line {n} is in no file group")
                    sources.append(line.split("\t", 1)[0])
        duplicates = sorted({s for s in sources if sources.count(s) > 1})
        self.assertEqual(duplicates, [])
        # The blanks around a text place it (status bar, report columns, combined messages)
        # and its lines are laid out one under the other: the translation keeps both.
        for source, translation in table.items():
            with self.subTest(source=source):
                lead = re.match(r"\s*", source).group()
                tail = re.search(r"\s*$", source).group()
                self.assertEqual(re.match(r"\s*", translation).group(), lead)
                self.assertTrue(translation.endswith(tail))
                self.assertEqual(source.count("\n"), translation.count("\n"))


def qt_tool(name):
    path = os.environ.get(name.upper())
    if path:
        return path
    for candidate in (f"/usr/lib/qt6/bin/{name}", shutil.which(f"{name}-qt6")):
        if candidate and os.access(candidate, os.X_OK):
            return candidate
    return None


def cpp_literal(text):
    escaped = (
        text.replace("\\", "\\\\")
        .replace('"', '\\"')
        .replace("\n", "\\n")
        .replace("\t", "\\t")
        .replace("\r", "\\r")
    )
    return f'"{escaped}"'


class ThroughQtTools(unittest.TestCase):
    """Every text of the project's table, written as a C++ literal, is found by lupdate, filled
    by the script, compiled by lrelease and comes out of the .qm file with its translation."""

    def test_project_table_round_trip(self):
        tools = {name: qt_tool(name) for name in ("lupdate", "lrelease", "lconvert")}
        if None in tools.values():
            self.skipTest(f"Qt's linguist tools not found: {tools}")
        sys.path.insert(0, os.path.dirname(SCRIPT))
        import fill_ts

        table = fill_ts.read_table(PROJECT_TABLE)
        with tempfile.TemporaryDirectory() as tmp:
            cpp = os.path.join(tmp, "texts.cpp")
            with open(cpp, "w", encoding="utf-8") as f:
                f.write("#include <QObject>\nclass Texts : public QObject {\n    Q_OBJECT\n")
                f.write("    void all() {\n")
                for source in table:
                    f.write(f"        tr({cpp_literal(source)});\n")
                f.write("    }\n};\n")
            ts = os.path.join(tmp, "korvex_ru.ts")
            qm = os.path.join(tmp, "korvex_ru.qm")
            back = os.path.join(tmp, "back.ts")
            subprocess.run(
                [tools["lupdate"], "-silent", cpp, "-ts", ts, "-target-language", "ru_RU"],
                check=True,
                capture_output=True,
            )
            result = run(ts, PROJECT_TABLE)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            subprocess.run([tools["lrelease"], "-silent", ts, "-qm", qm], check=True, capture_output=True)
            subprocess.run([tools["lconvert"], "-i", qm, "-o", back], check=True, capture_output=True)
            compiled = {s: t for _, s, _, t, _, _ in messages(back)}
        self.assertEqual(compiled, table)


if __name__ == "__main__":
    unittest.main(verbosity=2)
