#!/usr/bin/env python3
"""Writes the record of the carried data's checksums that the installer checks at start-up: for each resource
number and file given, its size and its CRC-32 (zlib's). The record is a resource of its own, so it covers the
others without covering itself.

Layout, little-endian: the 8 bytes "TVLCRC32", the number of rows (4 bytes), then per row the resource number,
the size and the CRC-32 (4 bytes each)."""

import argparse
import struct
import zlib

MAGIC = b"TVLCRC32"


def crc32_of(path):
    crc = 0
    size = 0
    with open(path, "rb") as f:
        while chunk := f.read(1 << 20):
            crc = zlib.crc32(chunk, crc)
            size += len(chunk)
    return size, crc & 0xFFFFFFFF


def record(rows):
    out = MAGIC + struct.pack("<I", len(rows))
    for number, size, crc in rows:
        out += struct.pack("<III", number, size, crc)
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", required=True)
    parser.add_argument("entries", nargs="+", metavar="NUMBER=FILE")
    args = parser.parse_args()
    rows = []
    for entry in args.entries:
        number, _, path = entry.partition("=")
        size, crc = crc32_of(path)
        if size >= 1 << 32:
            parser.error(f"{path} is too large to be carried")
        rows.append((int(number), size, crc))
    data = record(rows)
    with open(args.out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
