#!/usr/bin/env python3
"""The pack tool end to end: build a pack from a manifest, list it, extract it
again, and get back the same entries in the same order, byte for byte."""

import os
import subprocess
import sys
import tempfile
import unittest

PACKTOOL = None
SOURCE = None


def read_manifest(folder):
    rows = []
    with open(os.path.join(folder, "manifest.tsv"), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                rows.append(line.split("\t"))
    return rows


class PackTool(unittest.TestCase):
    def run_tool(self, *args):
        return subprocess.run([PACKTOOL, *args], capture_output=True, timeout=120)

    def test_build_list_extract_round_trip(self):
        with tempfile.TemporaryDirectory() as work:
            pack = os.path.join(work, "images.cdb")
            built = self.run_tool("build", os.path.join(SOURCE, "manifest.tsv"), pack)
            self.assertEqual(built.returncode, 0, built.stderr)
            with open(pack, "rb") as f:
                data = f.read()
            self.assertEqual(data[:3], b"CDB")
            self.assertEqual(data[7], 0x19, "a built pack carries the one-byte header marker")

            expected = read_manifest(SOURCE)
            listed = self.run_tool("list", pack)
            self.assertEqual(listed.returncode, 0, listed.stderr)
            lines = listed.stdout.decode("utf-8").splitlines()
            self.assertEqual([line.split("\t")[1:3] for line in lines], [[name, kind] for _, name, kind in expected])

            out = os.path.join(work, "out")
            extracted = self.run_tool("extract", pack, out)
            self.assertEqual(extracted.returncode, 0, extracted.stderr)
            rows = read_manifest(out)
            self.assertEqual([r[1:] for r in rows], [e[1:] for e in expected])
            for (got, _, _), (source, name, _) in zip(rows, expected):
                with self.subTest(entry=name):
                    with open(os.path.join(out, got), "rb") as a, open(os.path.join(SOURCE, source), "rb") as b:
                        self.assertEqual(a.read(), b.read())

    def test_refuses_bad_input(self):
        with tempfile.TemporaryDirectory() as work:
            manifest = os.path.join(work, "manifest.tsv")
            cases = {
                "missing file": "absent.png\tname\t.png\n",
                "too few fields": "a.png\tname\n",
                "name outside code page 936": "a.png\t\u0e01\t.png\n",
            }
            with open(os.path.join(work, "a.png"), "wb") as f:
                f.write(b"\x89PNG")
            for label, text in cases.items():
                with self.subTest(case=label):
                    with open(manifest, "w", encoding="utf-8") as f:
                        f.write(text)
                    result = self.run_tool("build", manifest, os.path.join(work, "x.cdb"))
                    self.assertNotEqual(result.returncode, 0)
                    self.assertTrue(result.stderr)
            not_a_pack = os.path.join(work, "a.png")
            self.assertNotEqual(self.run_tool("list", not_a_pack).returncode, 0)


if __name__ == "__main__":
    PACKTOOL, SOURCE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=1)
