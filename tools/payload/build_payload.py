#!/usr/bin/env python3
"""Builds the payload archive that the installer carries: the product's
programs, its configuration, its resource pack and its pictures, as a ZIP of
Deflate entries with explicit folder entries, in a fixed order and with fixed
timestamps so that the same inputs give the same bytes.

    build_payload.py --data resources/payload --skin-pack Skin.cdb \
        --program TvlSoftMain.exe=path ... --out payload.zip
"""

import argparse
import os
import sys
import zipfile

FOLDERS = [
    "Config/",
    "DownManager/",
    "DownManager/Class/",
    "Skin/",
    "Skin/ResPack/",
    "Skin/ResPack/SoftClass/",
    "Skin/ResPack/SoftClass/1/",
    "Skin/ResPack/SoftClass/2/",
]
# Picture folders and how many numbered pairs each holds.
PICTURE_PAIRS = {
    "Skin/ResPack/SoftClass/1/": 4,
    "Skin/ResPack/SoftClass/2/": 21,
    "DownManager/Class/": 2,
}
THUMBS = [
    "Skin/ResPack/SoftClass/Thumbs.db",
    "Skin/ResPack/SoftClass/1/Thumbs.db",
    "Skin/ResPack/SoftClass/2/Thumbs.db",
    "DownManager/Class/Thumbs.db",
]
PROGRAMS = [
    "TvlSoftMain.exe", "TvlUninstall.exe", "TvlSoftRun.exe",
    "TvlSoftUpdate.exe", "TvlDownManager.exe", "TvlBugReport.exe", "TvlSoftHelper.exe",
]
EXPECTED_ENTRIES = 75
MAIN_INI = b"[main]\r\nClose=1\r\nDownMsg=\xd5\xe6\r\n"
TIMESTAMP = (2026, 1, 1, 0, 0, 0)


def layout(data_dir, skin_pack, programs):
    """The archive's entries in order: (name, source path or None for a folder)."""
    entries = []
    for name in PROGRAMS:
        entries.append((name, programs[name]))
    folder_files = {
        "Config/": ["Config/main.ini"],
        "Skin/ResPack/": ["Skin/ResPack/Skin.cdb"],
        "Skin/ResPack/SoftClass/": ["Skin/ResPack/SoftClass/Thumbs.db"],
    }
    for folder, pairs in PICTURE_PAIRS.items():
        names = []
        for i in range(1, pairs + 1):
            names += [f"{folder}{i} (1).png", f"{folder}{i} (2).png"]
        names.append(f"{folder}Thumbs.db")
        folder_files[folder] = names
    for folder in FOLDERS:
        entries.append((folder, None))
        for name in folder_files.get(folder, []):
            source = skin_pack if name == "Skin/ResPack/Skin.cdb" else os.path.join(data_dir, name)
            entries.append((name, source))
    return entries


def names_header(out, entries):
    """A C++ header with the entries' names in the form Windows paths have them: what the uninstaller removes when
    the install folder's record of the install cannot be read."""
    def literal(name):
        return 'L"' + name.rstrip("/").replace("/", "\\\\") + '"'
    files = [literal(name) for name, source in entries if source is not None]
    folders = [literal(name) for name, source in entries if source is None]
    text = ["// Made by tools/payload/build_payload.py from the payload's layout; not edited by hand.",
            "#pragma once", "", "namespace tvl::payload {", ""]
    for title, names in (("kFiles", files), ("kFolders", folders)):
        text.append(f"inline constexpr const wchar_t* {title}[] = {{")
        text += [f"    {name}," for name in names]
        text += ["};", ""]
    text.append("}  // namespace tvl::payload")
    tmp = out + ".tmp"
    with open(tmp, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(text) + "\n")
    os.replace(tmp, out)


def build(out, entries):
    tmp = out + ".tmp"
    with zipfile.ZipFile(tmp, "w", compression=zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for name, source in entries:
            info = zipfile.ZipInfo(name, TIMESTAMP)
            info.create_system = 0  # MS-DOS attributes, as Windows tools write them
            if source is None:
                info.external_attr = 0x10  # directory
                info.compress_type = zipfile.ZIP_STORED
                archive.writestr(info, b"")
            else:
                with open(source, "rb") as f:
                    data = f.read()
                info.external_attr = 0x20  # archive
                info.compress_type = zipfile.ZIP_DEFLATED
                archive.writestr(info, data, compress_type=zipfile.ZIP_DEFLATED, compresslevel=9)
    os.replace(tmp, out)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--data", help="folder with Config/, Skin/ and DownManager/ data files")
    parser.add_argument("--skin-pack", help="the product's own CDB pack")
    parser.add_argument("--program", action="append", default=[], metavar="NAME=PATH")
    parser.add_argument("--out")
    parser.add_argument("--names-header", metavar="PATH", help="write only the C++ header of the entries' names")
    args = parser.parse_args()

    if args.names_header:
        names_header(args.names_header, layout("", "", {name: name for name in PROGRAMS}))
        return 0
    if not (args.data and args.skin_pack and args.out):
        parser.error("--data, --skin-pack and --out are needed to build the archive")

    programs = dict(p.split("=", 1) for p in args.program)
    missing = [p for p in PROGRAMS if p not in programs]
    if missing:
        parser.error(f"missing --program for {', '.join(missing)}")
    entries = layout(args.data, args.skin_pack, programs)
    absent = [src for _, src in entries if src is not None and not os.path.isfile(src)]
    if absent:
        print("build_payload: missing input files:\n  " + "\n  ".join(absent), file=sys.stderr)
        return 1
    if len(entries) != EXPECTED_ENTRIES:
        print(f"build_payload: layout has {len(entries)} entries, expected {EXPECTED_ENTRIES}", file=sys.stderr)
        return 1
    with open(os.path.join(args.data, "Config/main.ini"), "rb") as f:
        if f.read() != MAIN_INI:
            print("build_payload: Config/main.ini is not the expected 29 bytes", file=sys.stderr)
            return 1
    build(args.out, entries)
    return 0


if __name__ == "__main__":
    sys.exit(main())
