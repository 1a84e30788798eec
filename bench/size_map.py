#!/usr/bin/env python3
"""Where the bytes of a linked program come from: a GNU ld map file (-Wl,-Map=FILE) summed by library.

    python3 bench/size_map.py FILE.map [--objects N]

Every input section the linker kept is charged to the archive it came from (libstdc++, zlib, winpthread...),
our own code (the project's libraries and objects) to "our code", with the largest objects of each listed when
--objects is given. Resources (.rsrc: payload, packs, icons, manifest) and the linker's own tables are left out;
they are reported as sections of the image, so that the library rows add up to the code and data we link.
"""

import argparse
import collections
import os
import re
import sys

# Output sections whose input sections are charged; .rsrc is the carried data, .idata and .reloc the loader's.
CHARGED = (".text", ".data", ".rdata", ".eh_frame", ".pdata", ".xdata", ".bss", ".tls", ".CRT")

# Archive names of the toolchain, by what they are.
LIBRARIES = {
    "libstdc++.a": "libstdc++", "libsupc++.a": "libstdc++",
    "libz.a": "zlib", "libuuid.a": "libuuid", "libwbemuuid.a": "libuuid",
    "libwinpthread.a": "winpthread", "libpthread.a": "winpthread",
    "libmingwex.a": "mingwex", "libmingw32.a": "mingw32 (start-up)", "libmoldname.a": "mingwex",
    "libgcc.a": "libgcc", "libgcc_eh.a": "libgcc",
    "libminizip.a": "minizip",
    "libmsvcrt.a": "msvcrt imports", "libucrt.a": "msvcrt imports",
}

SECTION_LINE = re.compile(r"^ (\.[\w.$]+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(.+)$")
NAME_ONLY = re.compile(r"^ (\.[\w.$]+)\s*$")
ADDRESS_LINE = re.compile(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(.+)$")
OUTPUT_SECTION = re.compile(r"^(\.[\w.$]+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)")


def owner_of(source):
    """(group, object) of an input file as the map names it: 'dir/libx.a(member.obj)' or 'dir/file.obj'."""
    match = re.match(r"^(.*?)\((.*)\)$", source)
    archive, member = (match.group(1), match.group(2)) if match else (None, source)
    if archive is None:
        base = os.path.basename(member)
        if "/mingw32/" in member or "/lib/gcc/" in member or base.startswith("crt"):
            return "mingw32 (start-up)", base
        return "our code", base
    name = os.path.basename(archive)
    if name in LIBRARIES:
        return LIBRARIES[name], member
    if name.startswith("libtvl_") or name.startswith("libgtest"):
        return "our code", member
    if name.startswith("lib") and name.endswith(".a") and ("/usr/" in archive or "mingw" in archive):
        return "import libraries", name
    return "our code", member


def read_map(path):
    """{group: {object: bytes}} of the charged input sections, and {output section: size}."""
    groups = collections.defaultdict(collections.Counter)
    sections = {}
    current = None
    pending = None
    with open(path, encoding="utf-8", errors="replace") as f:
        in_memory_map = False
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("Linker script and memory map"):
                in_memory_map = True
                continue
            if not in_memory_map:
                continue
            out = OUTPUT_SECTION.match(line)
            if out:
                current = out.group(1)
                sections[current] = int(out.group(3), 16)
                pending = None
                continue
            if line.startswith(".") and not line.startswith(" "):
                current = line.split()[0]
                pending = None
                continue
            if current not in CHARGED:
                continue
            entry = SECTION_LINE.match(line)
            if entry:
                size, source = int(entry.group(3), 16), entry.group(4).strip()
            elif NAME_ONLY.match(line):
                pending = True
                continue
            elif pending and ADDRESS_LINE.match(line):
                address = ADDRESS_LINE.match(line)
                size, source = int(address.group(2), 16), address.group(3).strip()
                pending = None
            else:
                pending = None
                continue
            pending = None
            if size == 0 or source.startswith("*") or source.startswith("LONG") or source.startswith("0x"):
                continue
            group, member = owner_of(source)
            groups[group][member] += size
    return groups, sections


def report(path, objects=0, out=sys.stdout):
    groups, sections = read_map(path)
    total = sum(sum(counter.values()) for counter in groups.values())
    print(f"Size map of {os.path.basename(path)}: code, read-only data, data and unwind tables by library "
          f"({total} bytes; resources and import tables not included)", file=out)
    for group, counter in sorted(groups.items(), key=lambda item: -sum(item[1].values())):
        size = sum(counter.values())
        print(f"  {group:22}{size:>10}", file=out)
        if objects:
            for member, part in counter.most_common(objects):
                print(f"      {member[:48]:48}{part:>10}", file=out)
    listed = ", ".join(f"{name} {size}" for name, size in sections.items() if size)
    print(f"  image sections: {listed}", file=out)
    return groups


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("map")
    parser.add_argument("--objects", type=int, default=0, help="list the N largest objects of each library")
    options = parser.parse_args()
    report(options.map, options.objects)
    return 0


if __name__ == "__main__":
    sys.exit(main())
