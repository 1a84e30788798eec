#!/usr/bin/env python3
"""Builds the payload archive that the installer carries: the product's
programs, its configuration, its resource pack and its pictures, as a ZIP of
Deflate entries with explicit folder entries, in a fixed order and with fixed
timestamps so that the same inputs give the same bytes.

    build_payload.py --data resources/payload --skin-pack Skin.cdb \
        --program TvlSoftMain.exe=path ... --out payload.zip

or, for a release built around a folder of the product's files, that folder as
it is, after the checks that the installer would otherwise make only on the
user's machine (see check_folder):

    build_payload.py --folder DIR --out payload.zip [--names-header payload_names.h]
"""

import argparse
import os
import stat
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


# What the installer needs of a folder's content, and what it refuses in an archive.
MAIN_PROGRAM = "TvlSoftMain.exe"
# The installer's own record of the install, and the suffix it gives a file while writing it.
RESERVED_NAMES = {"tvlinstall.lst"}
PARTIAL_SUFFIX = ".tvl-partial"
DEVICE_NAMES = {"CON", "PRN", "AUX", "NUL"} | {f"{kind}{n}" for kind in ("COM", "LPT") for n in range(1, 10)}
FORBIDDEN_CHARACTERS = set('<>:"|?*\\')
# Longest path inside the folder, in UTF-16 units: the installer refuses a file whose path with its partial
# suffix reaches 260, and this leaves room for an install folder as long as "C:\Program Files (x86)\tarvola".
MAX_RELATIVE_PATH = 200
# The archive is one resource of the installer's image, which a 32-bit process maps whole.
MAX_ARCHIVE_BYTES = 1 << 30


def name_problem(component):
    """Why a file or folder name cannot be installed as it is, or None."""
    if component.strip(". ") == "":
        return "a name of dots and blanks"
    if component[-1] in ". ":
        return "ends in a dot or a blank, which Windows drops"
    bad = sorted({c for c in component if c in FORBIDDEN_CHARACTERS or ord(c) < 0x20 or 0x7F <= ord(c) <= 0x9F})
    if bad:
        return "holds " + " ".join(repr(c) for c in bad)
    if component.split(".")[0].rstrip(" ").upper() in DEVICE_NAMES:
        return "a device name"
    if any(0xD800 <= ord(c) <= 0xDFFF for c in component):
        return "not valid Unicode"
    return None


def is_junction(path, info):
    """A Windows junction or other reparse point, which lstat does not report as a link (on Windows only)."""
    if getattr(os.path, "isjunction", None) and os.path.isjunction(path):
        return True
    return bool(getattr(info, "st_file_attributes", 0) & getattr(stat, "FILE_ATTRIBUTE_REPARSE_POINT", 0x400))


def folder_entries(root):
    """The entries of a folder as an archive holds them, in a fixed order, after the checks: names Windows takes
    as they are, no two alike without regard to case, paths that fit, plain files and folders only (a link would
    carry something from outside the folder), the main program at the top, and sizes the installer can carry.
    Returns (entries, problems)."""
    problems = []
    entries = []
    seen = {}
    total = 0
    if not os.path.isdir(root):
        return [], [f"{root}: not a folder"]

    def unreadable(error):
        # A folder that cannot be listed would otherwise pass as an empty one and be installed without its files.
        where = os.path.relpath(error.filename, root).replace(os.sep, "/") if error.filename else root
        problems.append(f"{where}: cannot be read ({error.strerror or error})")

    for folder, subfolders, files in os.walk(root, onerror=unreadable):
        subfolders.sort()
        relative = os.path.relpath(folder, root)
        prefix = "" if relative == "." else relative.replace(os.sep, "/") + "/"
        refused = set()
        for name in sorted(subfolders) + sorted(files):
            path = os.path.join(folder, name)
            rel = prefix + name
            info = os.lstat(path)
            is_folder = stat.S_ISDIR(info.st_mode)
            if stat.S_ISLNK(info.st_mode) or is_junction(path, info):
                problems.append(f"{rel}: a link")
                refused.add(name)
                continue
            if not (is_folder or stat.S_ISREG(info.st_mode)):
                problems.append(f"{rel}: neither a file nor a folder")
                continue
            problem = name_problem(name)
            if problem:
                problems.append(f"{rel}: {problem}")
            if name.lower() in RESERVED_NAMES and not prefix or name.lower().endswith(PARTIAL_SUFFIX):
                problems.append(f"{rel}: a name the installer keeps for itself")
            if len(rel.encode("utf-16-le", "surrogatepass")) // 2 > MAX_RELATIVE_PATH:
                problems.append(f"{rel}: path longer than {MAX_RELATIVE_PATH} characters")
            key = rel.lower()
            if key in seen:
                problems.append(f"{rel}: the same name as {seen[key]} without regard to case")
            seen[key] = rel
            if is_folder:
                entries.append((rel + "/", None))
            else:
                total += info.st_size
                entries.append((rel, path))
        # Nothing behind a refused link is walked into (os.walk would enter a junction).
        subfolders[:] = [name for name in subfolders if name not in refused]
    # Folders are listed before their content, files of a folder after its subfolders' names.
    files = [name for name, source in entries if source is not None]
    if not files:
        problems.append("the folder holds no file")
    elif MAIN_PROGRAM.lower() not in (name.lower() for name in files):
        problems.append(f"no {MAIN_PROGRAM} at the top of the folder: the installer counts an install as done "
                        "only when it is there")
    if total > MAX_ARCHIVE_BYTES:
        problems.append(f"{total} bytes of files; an installer carries at most {MAX_ARCHIVE_BYTES}")
    return entries, problems


def names_header(out, entries):
    """A C++ header with the entries' names in the form Windows paths have them: what the uninstaller removes when
    the install folder's record of the install cannot be read."""
    def character(c):
        if c == "/":
            return "\\\\"
        if " " <= c <= "~":
            return c
        # Universal character names: GCC makes UTF-16 of them, surrogate pairs included, in a wide literal.
        return f"\\u{ord(c):04x}" if ord(c) <= 0xFFFF else f"\\U{ord(c):08x}"

    def literal(name):
        return 'L"' + "".join(character(c) for c in name.rstrip("/")) + '"'
    files = [literal(name) for name, source in entries if source is not None]
    folders = [literal(name) for name, source in entries if source is None]
    text = ["// Made by tools/payload/build_payload.py from the payload's layout; not edited by hand.",
            "#pragma once", "", "#include <array>", "", "namespace tvl::payload {", ""]
    # std::array, because a folder of files alone has no folders and a plain array may not be empty.
    for title, names in (("kFiles", files), ("kFolders", folders)):
        text.append(f"inline constexpr std::array<const wchar_t*, {len(names)}> {title} = {{")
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
    parser.add_argument("--names-header", metavar="PATH", help="write the C++ header of the entries' names")
    parser.add_argument("--folder", help="build the archive from this folder as it is, after checking it")
    args = parser.parse_args()

    if args.folder:
        entries, problems = folder_entries(args.folder)
        if problems:
            print(f"build_payload: {args.folder} cannot be the payload:\n  " + "\n  ".join(problems), file=sys.stderr)
            return 1
        if args.names_header:
            names_header(args.names_header, entries)
        if args.out:
            build(args.out, entries)
            if os.path.getsize(args.out) > MAX_ARCHIVE_BYTES:
                os.remove(args.out)
                print(f"build_payload: the archive is larger than {MAX_ARCHIVE_BYTES} bytes", file=sys.stderr)
                return 1
        return 0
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
