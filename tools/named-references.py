#!/usr/bin/env python3
"""Writes the table of HTML's named character references into
dadided/NamedReferences.cpp, between the lines that open and close
kReferences.

The names and the characters they stand for are Python 3's
html.entities.html5, which holds the HTML standard's list of named
character references (its entities.json): 2,231 names, the old ones also
without their ";". The table is sorted by the names' bytes, the order that
NamedReferences::Match searches it in.

Run from the repository root: tools/named-references.py
"""

import html.entities
import pathlib
import sys

TARGET = pathlib.Path(__file__).resolve().parent.parent / "dadided" / "NamedReferences.cpp"
OPENING = "constexpr Entry kReferences[] = {\n"
CLOSING = "};\n"


def table_lines():
    names = sorted(html.entities.html5, key=lambda name: name.encode("ascii"))
    lines = []
    for name in names:
        points = [ord(c) for c in html.entities.html5[name]]
        if not 1 <= len(points) <= 2:
            sys.exit(f"{name}: {len(points)} characters, the table holds one or two")
        second = points[1] if len(points) == 2 else 0
        lines.append(f'    {{"{name}", 0x{points[0]:X}, 0x{second:X}}},\n')
    return lines


def main():
    text = TARGET.read_text(encoding="utf-8")
    start = text.index(OPENING) + len(OPENING)
    end = text.index(CLOSING, start)
    TARGET.write_text(text[:start] + "".join(table_lines()) + text[end:], encoding="utf-8")


if __name__ == "__main__":
    main()
