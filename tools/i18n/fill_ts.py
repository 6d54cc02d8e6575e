#!/usr/bin/env python3
"""Fills a Qt .ts file made by lupdate with the translations of a TSV table.

    fill_ts.py [--allow-missing] [-o OUT] TS TSV

for example, after lupdate has collected the tr() texts:

    lupdate src -ts i18n/korvex_ru.ts -target-language ru_RU
    tools/i18n/fill_ts.py i18n/korvex_ru.ts i18n/ru_texts.tsv

The table has one text a line: the source text as written in the C++ literal (\\t, \\n, \\r
and \\\\ escaped), a TAB, the translation. Lines starting with # and empty lines are comments.

Every <message> whose source text is in the table gets that translation and loses its
type="unfinished"; other messages are left as they are. The rest of the file is copied byte
for byte, so the result diffs cleanly against what lupdate wrote. Source texts that stay
unfinished are printed one a line in the table's notation (ready to be added to it).

Exit status: 0 when every message is translated (or --allow-missing), 1 when some stay
unfinished, 2 when the table or the .ts file cannot be used (nothing is written then).
"""

import argparse
import os
import re
import sys
import tempfile

# A lupdate message never nests another one; its translation is either empty (<translation
# .../>), plain text, or numerus forms.
MESSAGE_RE = re.compile(r"<message\b([^>]*)>(.*?)</message>", re.S)
SOURCE_RE = re.compile(r"<source>(.*?)</source>", re.S)
TRANSLATION_RE = re.compile(r"<translation\b([^>]*?)(?:/>|>(.*?)</translation>)", re.S)
TYPE_RE = re.compile(r'\btype\s*=\s*"([^"]*)"')
# lupdate writes control characters (other than tab and newline) as <byte value="xd"/>.
XML_TOKEN_RE = re.compile(
    r'&(amp|lt|gt|quot|apos);|&#x([0-9a-fA-F]+);|&#([0-9]+);|<byte\s+value="([^"]+)"\s*/>'
)
PLACEHOLDER_RE = re.compile(r"%(?:L?[1-9][0-9]?|n)")
ESCAPES = {"t": "\t", "n": "\n", "r": "\r", "\\": "\\"}


class TableError(Exception):
    pass


def unescape_cell(text, line_no):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\":
            if i + 1 >= len(text) or text[i + 1] not in ESCAPES:
                raise TableError(
                    f"line {line_no}: unknown escape {text[i:i + 2]!r} (use \\t, \\n, \\r, \\\\)"
                )
            out.append(ESCAPES[text[i + 1]])
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def escape_cell(text):
    return (
        text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")
    )


def accelerators(text):
    """The accelerator marks of a menu text: '&' before a character, '&&' being a plain '&'."""
    return re.findall(r"&(?!&)(?=\S)", text.replace("&&", ""))


def read_table(path):
    """Returns {source: translation}; raises TableError naming every bad line."""
    table = {}
    where = {}
    errors = []
    with open(path, encoding="utf-8") as f:
        for line_no, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if line.endswith("\r"):
                line = line[:-1]
            if not line or line.startswith("#"):
                continue
            if "\t" not in line:
                errors.append(f"line {line_no}: no TAB between source text and translation")
                continue
            src_cell, dst_cell = line.split("\t", 1)
            try:
                source = unescape_cell(src_cell, line_no)
                translation = unescape_cell(dst_cell, line_no)
            except TableError as e:
                errors.append(str(e))
                continue
            if not source or not translation.strip():
                errors.append(f"line {line_no}: empty source text or translation")
                continue
            if sorted(PLACEHOLDER_RE.findall(source)) != sorted(PLACEHOLDER_RE.findall(translation)):
                errors.append(
                    f"line {line_no}: the placeholders of {src_cell!r} differ in its translation"
                )
                continue
            if len(accelerators(source)) != len(accelerators(translation)):
                errors.append(
                    f"line {line_no}: {src_cell!r} has an & accelerator, its translation none "
                    "(or the other way round)"
                )
                continue
            if source in table:
                if table[source] != translation:
                    errors.append(
                        f"line {line_no}: {src_cell!r} is translated differently on line "
                        f"{where[source]}"
                    )
                continue
            table[source] = translation
            where[source] = line_no
    if errors:
        raise TableError("\n".join(errors))
    return table


def xml_unescape(text):
    def one(m):
        named, hexa, dec, byte = m.groups()
        if named:
            return {"amp": "&", "lt": "<", "gt": ">", "quot": '"', "apos": "'"}[named]
        if byte:
            # As Qt reads it: "x" and hex digits, or decimal digits.
            return chr(int(byte[1:], 16) if byte[0] in "xX" else int(byte))
        return chr(int(hexa, 16) if hexa else int(dec))

    return XML_TOKEN_RE.sub(one, text)


def xml_escape(text):
    """Escapes as lupdate does, so that lrelease and Linguist read the text back unchanged."""
    out = []
    for c in text:
        if c == "&":
            out.append("&amp;")
        elif c == "<":
            out.append("&lt;")
        elif c == ">":
            out.append("&gt;")
        elif c == '"':
            out.append("&quot;")
        elif c == "'":
            out.append("&apos;")
        elif ord(c) < 0x20 and c not in "\t\n":
            out.append(f'<byte value="x{ord(c):x}"/>')
        else:
            out.append(c)
    return "".join(out)


def fill(ts_text, table):
    """Returns (new text, filled count, unfilled source texts in file order, used sources)."""
    filled = 0
    missing = []
    used = set()

    def message(m):
        nonlocal filled
        attributes, body = m.group(1), m.group(2)
        source_match = SOURCE_RE.search(body)
        translation_match = TRANSLATION_RE.search(body)
        if not source_match or not translation_match:
            return m.group(0)
        kind = TYPE_RE.search(translation_match.group(1))
        kind = kind.group(1) if kind else ""
        # Texts no longer in the program keep whatever they had.
        if kind in ("vanished", "obsolete"):
            return m.group(0)
        source = xml_unescape(source_match.group(1))
        numerus = re.search(r'\bnumerus\s*=\s*"yes"', attributes) is not None
        # One translation cannot give the plural forms a numerus message needs.
        if source in table and not numerus:
            used.add(source)
            filled += 1
            start, end = translation_match.span()
            body = body[:start] + "<translation>" + xml_escape(table[source]) + "</translation>" + body[end:]
            return m.group(0)[: m.start(2) - m.start(0)] + body + "</message>"
        if kind == "unfinished":
            missing.append(source + (" (plural forms)" if numerus else ""))
        return m.group(0)

    return MESSAGE_RE.sub(message, ts_text), filled, missing, used


def write_atomically(path, text):
    folder = os.path.dirname(os.path.abspath(path))
    fd, temp = tempfile.mkstemp(dir=folder, prefix=".fill_ts.")
    try:
        with os.fdopen(fd, "w", encoding="utf-8", newline="") as f:
            f.write(text)
        if os.path.exists(path):
            os.chmod(temp, os.stat(path).st_mode & 0o7777)
        os.replace(temp, path)
    except BaseException:
        if os.path.exists(temp):
            os.unlink(temp)
        raise


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("ts", help=".ts file made by lupdate")
    parser.add_argument("tsv", help="translation table (source TAB translation)")
    parser.add_argument("-o", "--output", help="where to write (default: the .ts file itself)")
    parser.add_argument(
        "--allow-missing", action="store_true", help="exit 0 even when texts stay unfinished"
    )
    args = parser.parse_args(argv)

    try:
        table = read_table(args.tsv)
    except (TableError, OSError, UnicodeDecodeError) as e:
        print(f"fill_ts: {args.tsv}:\n{e}", file=sys.stderr)
        return 2
    try:
        with open(args.ts, encoding="utf-8", newline="") as f:
            ts_text = f.read()
    except (OSError, UnicodeDecodeError) as e:
        print(f"fill_ts: {e}", file=sys.stderr)
        return 2
    if "<TS" not in ts_text:
        print(f"fill_ts: {args.ts} is not a Qt .ts file", file=sys.stderr)
        return 2

    text, filled, missing, used = fill(ts_text, table)
    write_atomically(args.output or args.ts, text)

    for source in missing:
        print(escape_cell(source))
    print(
        f"fill_ts: {filled} message(s) filled, {len(missing)} left unfinished, "
        f"{len(table) - len(used)} text(s) of the table not in the .ts file",
        file=sys.stderr,
    )
    return 1 if missing and not args.allow_missing else 0


if __name__ == "__main__":
    sys.exit(main())
