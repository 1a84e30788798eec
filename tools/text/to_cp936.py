#!/usr/bin/env python3
"""Turns a UTF-8 text file with LF lines into code-page-936 bytes with CR LF
lines, the form the program keeps its texts in. Fails on a character that code
page 936 cannot hold, and checks the line count when asked."""

import argparse
import sys


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("source")
    parser.add_argument("out")
    parser.add_argument("--lines", type=int, help="required number of lines")
    args = parser.parse_args()
    with open(args.source, encoding="utf-8") as f:
        text = f.read()
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if args.lines is not None and len(lines) != args.lines:
        print(f"to_cp936: {args.source} has {len(lines)} lines, expected {args.lines}", file=sys.stderr)
        return 1
    try:
        data = "\r\n".join(line.rstrip("\r") for line in lines).encode("gbk") + b"\r\n"
    except UnicodeEncodeError as e:
        print(f"to_cp936: {args.source}: {e}", file=sys.stderr)
        return 1
    with open(args.out, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
