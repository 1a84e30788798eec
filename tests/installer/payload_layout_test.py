#!/usr/bin/env python3
"""Reads the payload that the installer carries with Python's own ZIP reader
(independent of the minizip the installer unpacks with) and checks its layout,
and that the executable carries the archive and the agreement byte for byte."""

import argparse
import struct
import sys
import unittest
import zipfile

ARGS = None

FOLDERS = {
    "Config/", "DownManager/", "DownManager/Class/", "Skin/", "Skin/ResPack/",
    "Skin/ResPack/SoftClass/", "Skin/ResPack/SoftClass/1/", "Skin/ResPack/SoftClass/2/",
}
PROGRAMS = {
    "TvlSoftMain.exe", "TvlUninstall.exe", "TvlSoftRun.exe",
    "TvlSoftUpdate.exe", "TvlDownManager.exe", "TvlBugReport.exe", "TvlSoftHelper.exe",
}


def expected_files():
    files = set(PROGRAMS) | {"Config/main.ini", "Skin/ResPack/Skin.cdb", "Skin/ResPack/SoftClass/Thumbs.db"}
    for folder, pairs in (("Skin/ResPack/SoftClass/1/", 4), ("Skin/ResPack/SoftClass/2/", 21),
                          ("DownManager/Class/", 2)):
        files |= {f"{folder}{i} ({k}).png" for i in range(1, pairs + 1) for k in (1, 2)}
        files.add(folder + "Thumbs.db")
    return files


class PayloadLayout(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(ARGS.exe, "rb") as f:
            cls.exe = f.read()
        with open(ARGS.payload, "rb") as f:
            cls.payload = f.read()
        with open(ARGS.agreement, "rb") as f:
            cls.agreement = f.read()
        cls.archive = zipfile.ZipFile(ARGS.payload)

    def test_executable_carries_payload_and_agreement_unchanged(self):
        self.assertIn(self.payload, self.exe)
        self.assertIn(self.agreement, self.exe)

    def test_entries(self):
        infos = self.archive.infolist()
        self.assertEqual(len(infos), 75)
        names = [i.filename for i in infos]
        self.assertEqual(len(set(names)), 75, "duplicate entry names")
        self.assertEqual({n for n in names if n.endswith("/")}, FOLDERS)
        self.assertEqual({n for n in names if not n.endswith("/")}, expected_files())
        for info in infos:
            with self.subTest(entry=info.filename):
                self.assertEqual(info.flag_bits & 0x1, 0, "encrypted")
                if not info.is_dir():
                    self.assertEqual(info.compress_type, zipfile.ZIP_DEFLATED)
        # Every folder entry comes before the entries inside it.
        for index, name in enumerate(names):
            parent = name.rstrip("/").rpartition("/")[0]
            if parent:
                self.assertIn(parent + "/", names[:index], name)
        self.assertIsNone(self.archive.testzip())

    def test_contents(self):
        self.assertEqual(self.archive.read("Config/main.ini"), b"[main]\r\nClose=1\r\nDownMsg=\xd5\xe6\r\n")
        self.assertEqual(self.archive.read("Skin/ResPack/Skin.cdb")[:3], b"CDB")
        for program in PROGRAMS:
            data = self.archive.read(program)
            with self.subTest(program=program):
                self.assertEqual(data[:2], b"MZ")
        for name in expected_files():
            if name.endswith(".png"):
                with self.subTest(picture=name):
                    self.assertEqual(self.archive.read(name)[:8], b"\x89PNG\r\n\x1a\n")

    def test_installer_and_every_program_carry_the_generated_icon(self):
        with open(ARGS.icon, "rb") as f:
            icon = f.read()
        reserved, kind, count = struct.unpack_from("<HHH", icon, 0)
        self.assertEqual((reserved, kind), (0, 1))
        images = {}
        for index in range(count):
            width, height, _, _, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", icon, 6 + 16 * index)
            images[width or 256] = icon[offset:offset + size]
            self.assertEqual((height or 256, planes, bits), (width or 256, 1, 32))
        self.assertEqual(sorted(images), [16, 24, 32, 48, 256])
        self.assertEqual(images[256][:8], b"\x89PNG\r\n\x1a\n")
        # Windows reads the small ones on every version: 32-bit device-independent bitmaps of twice the height
        # (colour, then the mask).
        for size in (16, 24, 32, 48):
            self.assertEqual(struct.unpack_from("<IiiHH", images[size], 0), (40, size, 2 * size, 1, 32))
        # The resource compiler stores each image as it is, so the programs hold its bytes.
        for program, data in [("TvlInstall.exe", self.exe)] + [(p, self.archive.read(p)) for p in sorted(PROGRAMS)]:
            for size, image in images.items():
                with self.subTest(program=program, size=size):
                    self.assertIn(image, data)

    def test_agreement_is_sixty_cp936_lines(self):
        text = self.agreement.decode("gbk")
        self.assertTrue(text.endswith("\r\n"))
        lines = text.split("\r\n")[:-1]
        self.assertEqual(len(lines), 60)
        self.assertNotIn("\n", "".join(lines))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--payload", required=True)
    parser.add_argument("--agreement", required=True)
    parser.add_argument("--icon", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=1)


if __name__ == "__main__":
    main()
