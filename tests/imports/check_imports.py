#!/usr/bin/env python3
"""Reads the import tables of the programs we ship and fails on anything a plain
Windows XP would refuse to load: a DLL outside allowed_dlls.txt, a function of
post_xp_functions.txt, or a PE header asking for a newer Windows than the floor.

Wine cannot show any of this: it brings its own zlib1.dll and exports every
function whatever version it reports. So the check reads the files themselves,
with its own PE reader, and needs neither Wine nor binutils.

  check_imports.py --floor 5.1 --program TvlInstall.exe --payload payload.zip
  check_imports.py --floor 5.1 --program bad.exe --expect zlib1.dll --expect GetTickCount64

Without --expect it prints every finding and fails if there is one. With --expect
it checks the checker: it passes only if each expected text is in some finding.
"""

import argparse
import fnmatch
import os
import struct
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))

IMPORT_DIRECTORY = 1
DELAY_IMPORT_DIRECTORY = 13


class PeError(Exception):
    pass


class PeImage:
    """The parts of a PE file the loader looks at before any of its code runs."""

    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ" or len(data) < 0x40:
            raise PeError("no MZ header")
        pe = self._u32(0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise PeError("no PE signature")
        coff = pe + 4
        section_count = self._u16(coff + 2)
        optional_size = self._u16(coff + 16)
        optional = coff + 20
        magic = self._u16(optional)
        if magic == 0x10B:
            self.pointer_size, directories = 4, optional + 96
        elif magic == 0x20B:
            self.pointer_size, directories = 8, optional + 112
        else:
            raise PeError(f"unknown optional header magic {magic:#x}")
        self.subsystem_version = (self._u16(optional + 48), self._u16(optional + 50))
        self.os_version = (self._u16(optional + 40), self._u16(optional + 42))
        directory_count = self._u32(directories - 4)
        self.directories = [
            (self._u32(directories + 8 * i), self._u32(directories + 8 * i + 4)) for i in range(directory_count)
        ]
        self.sections = []
        table = optional + optional_size
        for i in range(section_count):
            entry = table + 40 * i
            virtual_size, virtual_address, raw_size, raw_offset = struct.unpack_from("<IIII", data, entry + 8)
            self.sections.append((virtual_address, max(virtual_size, raw_size), raw_offset, raw_size))

    def _u16(self, offset):
        if offset + 2 > len(self.data):
            raise PeError("truncated")
        return struct.unpack_from("<H", self.data, offset)[0]

    def _u32(self, offset):
        if offset + 4 > len(self.data):
            raise PeError("truncated")
        return struct.unpack_from("<I", self.data, offset)[0]

    def _offset(self, rva):
        for virtual_address, size, raw_offset, raw_size in self.sections:
            if virtual_address <= rva < virtual_address + size:
                if rva - virtual_address >= raw_size:
                    raise PeError(f"RVA {rva:#x} has no file data")
                return raw_offset + rva - virtual_address
        raise PeError(f"RVA {rva:#x} is in no section")

    def _text(self, rva):
        start = self._offset(rva)
        end = self.data.find(b"\0", start)
        if end < 0:
            raise PeError("unterminated name")
        return self.data[start:end].decode("ascii", "replace")

    def _thunk(self, rva):
        offset = self._offset(rva)
        if self.pointer_size == 4:
            return struct.unpack_from("<I", self.data, offset)[0], 1 << 31
        return struct.unpack_from("<Q", self.data, offset)[0], 1 << 63

    def has_delay_imports(self):
        return len(self.directories) > DELAY_IMPORT_DIRECTORY and self.directories[DELAY_IMPORT_DIRECTORY][0] != 0

    def imports(self):
        """{dll name: [function names, "#ordinal" for imports by number]} in file order."""
        result = {}
        if len(self.directories) <= IMPORT_DIRECTORY or self.directories[IMPORT_DIRECTORY][0] == 0:
            return result
        descriptor = self._offset(self.directories[IMPORT_DIRECTORY][0])
        while True:
            lookup, _, _, name_rva, address = struct.unpack_from("<IIIII", self.data, descriptor)
            if lookup == 0 and name_rva == 0 and address == 0:
                return result
            names = result.setdefault(self._text(name_rva), [])
            thunk_rva = lookup or address
            while True:
                value, ordinal_flag = self._thunk(thunk_rva)
                if value == 0:
                    break
                if value & ordinal_flag:
                    names.append(f"#{value & 0xFFFF}")
                else:
                    names.append(self._text((value & 0x7FFFFFFF) + 2))
                thunk_rva += self.pointer_size
            descriptor += 20


def read_list(name):
    """The entries of a data file beside this script: one a line, '#' starts a comment."""
    entries = []
    with open(os.path.join(HERE, name), encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                entries.append(line)
    return entries


def denied_by(dll, function, rules):
    """The rule ('name', 'pattern' or 'dll!pattern') that forbids this import, or None."""
    for rule in rules:
        rule_dll, _, pattern = rule.rpartition("!")
        if rule_dll and rule_dll.lower() != dll.lower():
            continue
        if fnmatch.fnmatchcase(function, pattern):
            return rule
    return None


def findings_for(label, data, floor, allowed, rules):
    try:
        image = PeImage(data)
        imports = image.imports()
    except (PeError, struct.error) as error:
        return [f"{label}: unreadable PE file ({error})"]
    found = []
    if image.subsystem_version > floor:
        found.append(f"{label}: subsystem version {image.subsystem_version[0]}.{image.subsystem_version[1]}"
                     f" is above {floor[0]}.{floor[1]}, so the loader refuses it")
    if image.has_delay_imports():
        found.append(f"{label}: has delay-load imports, which this check does not read")
    for dll, functions in imports.items():
        if dll.lower() not in allowed:
            found.append(f"{label}: imports {dll}, which is not among the allowed system DLLs")
        for function in functions:
            rule = denied_by(dll, function, rules)
            if rule:
                found.append(f"{label}: imports {dll}!{function}, which Windows XP lacks (rule {rule})")
    return found


def shipped_programs(args):
    """(label, bytes) for each program given and each program inside the payload archives."""
    for path in args.program:
        with open(path, "rb") as f:
            yield os.path.basename(path), f.read()
    for path in args.payload:
        with zipfile.ZipFile(path) as archive:
            programs = [i for i in archive.infolist() if i.filename.lower().endswith((".exe", ".dll"))]
            if not programs:
                raise SystemExit(f"{path}: no programs in the payload")
            for info in programs:
                yield f"{os.path.basename(path)}:{info.filename}", archive.read(info)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--floor", required=True, help="oldest Windows version the programs must load on, e.g. 5.1")
    parser.add_argument("--program", action="append", default=[])
    parser.add_argument("--payload", action="append", default=[], help="a ZIP whose .exe and .dll entries are checked")
    parser.add_argument("--expect", action="append", default=[], help="a text some finding must contain")
    args = parser.parse_args()
    floor = tuple(int(part) for part in args.floor.split("."))
    allowed = {name.lower() for name in read_list("allowed_dlls.txt")}
    rules = read_list("post_xp_functions.txt")

    findings = []
    checked = 0
    for label, data in shipped_programs(args):
        checked += 1
        findings += findings_for(label, data, floor, allowed, rules)
    if checked == 0:
        raise SystemExit("no programs to check")

    for finding in findings:
        print(finding)
    if args.expect:
        missed = [text for text in args.expect if not any(text in finding for finding in findings)]
        for text in missed:
            print(f"MISSED: no finding mentions {text}")
        return 1 if missed else 0
    print(f"{checked} programs checked, {len(findings)} findings")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
