#!/usr/bin/env python3
"""Reads a shipped program's link map and fails when the linker took in a library member the program must do
without: the C library's formatted output (printf and its wide and string forms pull a whole formatter, floating
point included, into the program; our code writes numbers with base/decimal_text.h and the like instead)."""

import argparse
import re
import sys

# Library members that hold the formatted output, by the names mingw-w64 gives them.
REFUSED = re.compile(r"\((?:lib\w*?_a-)?(?:mingw_)?(?:v?s?n?w?printf\w*|pformatw?|wpformat)\.o\)")
MEMBER = re.compile(r"(\S+\.a\(([^)]+)\))")


def refused_members(map_text):
    return sorted({whole for whole, member in MEMBER.findall(map_text) if REFUSED.search("(" + member + ")")})


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--map", required=True)
    args = parser.parse_args()
    with open(args.map, encoding="utf-8", errors="replace") as f:
        found = refused_members(f.read())
    for member in found:
        print(f"{args.map}: links {member}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
