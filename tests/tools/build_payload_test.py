#!/usr/bin/env python3
"""The payload builder's folder mode: a folder the installer can install becomes an archive of exactly its
content (read back with Python's own ZIP reader) and a names header that lists it; each kind of folder the
installer could not install as it is stops the build with the name of the entry at fault."""

import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest
import zipfile

BUILDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "payload", "build_payload.py")


def make(root, files, folders=()):
    for name, data in files.items():
        path = os.path.join(root, *name.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    for name in folders:
        os.makedirs(os.path.join(root, *name.split("/")), exist_ok=True)


def build(folder, out_dir):
    out = os.path.join(out_dir, "payload.zip")
    header = os.path.join(out_dir, "payload_names.h")
    result = subprocess.run([sys.executable, BUILDER, "--folder", folder, "--out", out, "--names-header", header],
                            capture_output=True, text=True)
    return result, out, header


class FolderPayload(unittest.TestCase):
    def test_a_good_folder_becomes_exactly_its_content(self):
        with tempfile.TemporaryDirectory() as work:
            folder = os.path.join(work, "release")
            files = {
                "TvlSoftMain.exe": b"MZ main",
                "TvlUninstall.exe": b"MZ uninstall",
                "readme file.txt": b"",
                "data/deep/er/塔沃拉.dat": bytes(range(256)) * 50,
            }
            make(folder, files, folders=["empty folder", "data/also empty"])
            result, out, header = build(folder, work)
            self.assertEqual(result.returncode, 0, result.stderr)
            with zipfile.ZipFile(out) as archive:
                self.assertIsNone(archive.testzip())
                names = archive.namelist()
                self.assertEqual(sorted(names), sorted(list(files) + [
                    "data/", "data/deep/", "data/deep/er/", "data/also empty/", "empty folder/"]))
                for name, data in files.items():
                    self.assertEqual(archive.read(name), data)
                # A folder comes before what it holds: the installer makes each folder from its entry.
                for name in names:
                    parent = name.rstrip("/").rpartition("/")[0]
                    if parent:
                        self.assertLess(names.index(parent + "/"), names.index(name), name)
            with open(header, encoding="ascii") as f:
                text = f.read()
            self.assertIn('L"data\\\\deep\\\\er\\\\\\u5854\\u6c83\\u62c9.dat"', text)
            self.assertIn('L"empty folder"', text)
            self.assertIn('L"TvlSoftMain.exe"', text)
            self.assertIn("std::array<const wchar_t*, 4> kFiles", text)
            self.assertIn("std::array<const wchar_t*, 5> kFolders", text)

    def test_what_the_installer_could_not_install_stops_the_build(self):
        long_name = "/".join(["a" * 50] * 4) + "/x.txt"
        rows = [
            ("no main program", {"TvlSoftRun.exe": b"x"}, "no TvlSoftMain.exe at the top"),
            ("main program only deeper down", {"bin/TvlSoftMain.exe": b"x"}, "no TvlSoftMain.exe at the top"),
            ("a trailing dot", {"TvlSoftMain.exe": b"x", "notes.": b"x"}, "notes.: ends in a dot"),
            ("a trailing blank", {"TvlSoftMain.exe": b"x", "dir /a.txt": b"x"}, "dir : ends in a dot or a blank"),
            ("a device name", {"TvlSoftMain.exe": b"x", "sub/nul.txt": b"x"}, "sub/nul.txt: a device name"),
            ("a character Windows refuses", {"TvlSoftMain.exe": b"x", "a?b": b"x"}, "a?b: holds '?'"),
            ("a backslash in a name", {"TvlSoftMain.exe": b"x", "a\\b": b"x"}, "holds '\\\\'"),
            ("names alike without case", {"TvlSoftMain.exe": b"x", "Data.txt": b"x", "data.txt": b"y"},
             "the same name as"),
            ("the install record's name", {"TvlSoftMain.exe": b"x", "TvlInstall.lst": b"x"},
             "TvlInstall.lst: a name the installer keeps"),
            ("the partial suffix", {"TvlSoftMain.exe": b"x", "a.dll.tvl-partial": b"x"}, "a name the installer keeps"),
            ("a path too long", {"TvlSoftMain.exe": b"x", long_name: b"x"}, "path longer than 200"),
            ("no file at all", {}, "the folder holds no file"),
        ]
        for name, files, message in rows:
            with self.subTest(name), tempfile.TemporaryDirectory() as work:
                folder = os.path.join(work, "release")
                os.makedirs(folder)
                make(folder, files)
                result, out, header = build(folder, work)
                self.assertEqual(result.returncode, 1)
                self.assertIn(message, result.stderr)
                self.assertFalse(os.path.exists(out), "no archive is left")
                self.assertFalse(os.path.exists(header), "no header is left")

    def test_links_are_refused(self):
        with tempfile.TemporaryDirectory() as work:
            outside = os.path.join(work, "secret.txt")
            make(work, {"secret.txt": b"from outside"})
            folder = os.path.join(work, "release")
            make(folder, {"TvlSoftMain.exe": b"x"})
            os.symlink(outside, os.path.join(folder, "linked.txt"))
            os.symlink(work, os.path.join(folder, "linked folder"))
            result, out, _ = build(folder, work)
            self.assertEqual(result.returncode, 1)
            self.assertIn("linked.txt: a link", result.stderr)
            self.assertIn("linked folder: a link", result.stderr)
            self.assertFalse(os.path.exists(out))

    def test_what_cannot_be_read_or_lies_behind_a_reparse_point_is_refused(self):
        # Run as root here, so permissions cannot make a folder unreadable: the listing itself fails instead, and
        # a junction (Windows only) is stood in for by the attributes lstat reports for one.
        location = importlib.util.spec_from_file_location("build_payload", BUILDER)
        builder = importlib.util.module_from_spec(location)
        location.loader.exec_module(builder)
        with tempfile.TemporaryDirectory() as work:
            make(work, {"TvlSoftMain.exe": b"x", "locked/data.bin": b"y", "junction/inner.txt": b"z"})
            real_scandir, real_lstat = os.scandir, os.lstat

            def scandir(path="."):
                if os.path.basename(os.fspath(path)) == "locked":
                    raise PermissionError(13, "Permission denied", os.fspath(path))
                return real_scandir(path)

            class Junction:
                def __init__(self, info):
                    self.st_mode, self.st_size = info.st_mode, info.st_size
                    self.st_file_attributes = 0x410

            def lstat(path):
                info = real_lstat(path)
                return Junction(info) if os.path.basename(path) == "junction" else info

            os.scandir, os.lstat = scandir, lstat
            try:
                entries, problems = builder.folder_entries(work)
            finally:
                os.scandir, os.lstat = real_scandir, real_lstat
            self.assertIn("locked: cannot be read (Permission denied)", problems)
            self.assertIn("junction: a link", problems)
            # Neither the junction nor anything behind it is taken; the locked folder's content is not lost quietly.
            self.assertEqual(["locked/", "TvlSoftMain.exe"], [name for name, _ in entries])


if __name__ == "__main__":
    unittest.main(verbosity=2)
