#!/usr/bin/env python3
"""The harness itself: drives and Windows version are what a test asked for,
a hung command is killed within its bound, and nothing is left behind."""

import os
import sys
import tempfile
import time
import unittest
from unittest import mock

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wine_env  # noqa: E402
from wine_env import WineEnv, WineTimeout  # noqa: E402


class GtestExitCodeTest(unittest.TestCase):
    def test_a_test_program_that_ends_before_its_summary_fails(self):
        main = b"Running main() from /usr/src/googletest/googletest/src/gtest_main.cc\r\n"
        summary = b"[==========] 28 tests from 9 test suites ran. (14 ms total)\r\n[  PASSED  ] 28 tests.\r\n"
        cases = [
            (0, main + summary, 0),
            (0, main + b"[==========] 1 test from 1 test suite ran. (1 ms total)\n", 0),
            (0, main, 1),                        # crashed, Wine said 0
            (0, main + b"[ RUN      ] A.B\n", 1),
            (1, main + summary, 1),              # a failing run stays failing
            (3, b"", 3),                         # not a test program: its own code
            (0, b"some other program\n", 0),
        ]
        for returncode, out, expected in cases:
            with self.subTest(out=out, returncode=returncode):
                self.assertEqual(wine_env._checked_exit_code(returncode, out), expected)


class WaitCapturingTest(unittest.TestCase):
    def test_the_wait_ends_with_the_program_not_with_what_it_left_behind(self):
        # A process the program leaves behind (as Wine leaves a server) still holds stdout and stderr.
        start = time.monotonic()
        returncode, out, err = wine_env._wait_capturing(
            ["sh", "-c", "sleep 30 & echo out; echo err >&2; exit 3"], 20, True, None, on_timeout=lambda: None)
        self.assertLess(time.monotonic() - start, 10)
        self.assertEqual((returncode, out, err), (3, b"out\n", b"err\n"))

    def test_a_program_that_overstays_is_killed_and_what_it_wrote_is_kept(self):
        called = []
        returncode, out, _ = wine_env._wait_capturing(
            ["sh", "-c", "echo started; sleep 30"], 1, True, None, on_timeout=lambda: called.append(1))
        self.assertEqual((returncode, out, called), (None, b"started\n", [1]))


def fake_pe(path, machine):
    """The least of a PE file that names its machine: a DOS header pointing at the PE signature."""
    dos = bytearray(64)
    dos[:2] = b"MZ"
    dos[60:64] = (64).to_bytes(4, "little")
    with open(path, "wb") as f:
        f.write(bytes(dos) + b"PE\0\0" + machine.to_bytes(2, "little") + bytes(18))


class LoaderChoiceTest(unittest.TestCase):
    """Each program starts under the loader of its own machine type, so its pid is the one the harness holds and
    a 64-bit program runs where 32-bit Wine cannot."""

    # Whether 32-bit Wine is installed here does not matter to the choice.
    @mock.patch.object(wine_env, "_wine32", lambda: wine_env.WINE32_LOADER)
    def test_the_program_decides_the_loader(self):
        with tempfile.TemporaryDirectory() as prefix:
            os.makedirs(os.path.join(prefix, "dosdevices"))
            drive_c = os.path.join(prefix, "drive_c")
            os.makedirs(os.path.join(drive_c, "inst"))
            os.symlink(drive_c, os.path.join(prefix, "dosdevices", "c:"))
            fake_pe(os.path.join(drive_c, "inst", "release.exe"), wine_env.MACHINE_I386)
            fake_pe(os.path.join(drive_c, "inst", "twin.exe"), wine_env.MACHINE_AMD64)
            with open(os.path.join(drive_c, "inst", "text.exe"), "wb") as f:
                f.write(b"MZ but nothing more")
            wine32 = ([wine_env.WINE32_LOADER], {})
            wine64 = ([wine_env.WINE64_LOADER], {"WINELOADER": wine_env.WINE64_LOADER})
            cases = [
                (["wine", "C:\\inst\\release.exe", "/s"], "win64", wine32),
                (["wine", os.path.join(drive_c, "inst", "release.exe")], "win64", wine32),
                (["wine", "C:\\inst\\twin.exe", "/s"], "win64", wine64),
                (["wine", "c:/inst/twin.exe"], "win64", wine64),
                (["wine", "C:\\inst\\text.exe"], "win64", wine64),       # no PE header: a 64-bit prefix's default
                (["wine", "C:\\inst\\missing.exe"], "win64", wine64),
                (["wine", "regedit", "/S", "x.reg"], "win64", wine64),   # Wine's own, 64-bit in a 64-bit prefix
                (["wine", "regedit", "/S", "x.reg"], "win32", wine32),   # a 32-bit prefix has only 32-bit ones
                (["wine", "C:\\inst\\twin.exe"], "win32", wine32),
            ]
            for args, arch, (loader, extra) in cases:
                with self.subTest(args=args, arch=arch):
                    self.assertEqual(wine_env.wine_argv(args, prefix, arch), (loader + args[1:], extra))
            for args in (["wineserver", "-k"], ["xdotool", "search"], []):
                with self.subTest(args=args):
                    self.assertEqual(wine_env.wine_argv(args, prefix), (args, {}))

    def test_pe_machine_reads_only_pe_files(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "a.exe")
            for content, expected in ((b"", None), (b"MZ" + bytes(62), None), (b"\x7fELF" + bytes(60), None)):
                with self.subTest(content=content[:4]):
                    with open(path, "wb") as f:
                        f.write(content)
                    self.assertEqual(wine_env.pe_machine(path), expected)
            fake_pe(path, wine_env.MACHINE_AMD64)
            self.assertEqual(wine_env.pe_machine(path), wine_env.MACHINE_AMD64)
            self.assertIsNone(wine_env.pe_machine(os.path.join(folder, "none.exe")))


class WineEnvTest(unittest.TestCase):
    def test_prefix_drives_version_and_bounds(self):
        with tempfile.TemporaryDirectory() as d_drive:
            with open(os.path.join(d_drive, "marker.txt"), "w") as f:
                f.write("on d")
            with WineEnv(version="winxp", keep_z=False) as env:
                root = env.root
                env.set_drive("d", d_drive)
                out = env.run(["wine", "cmd", "/c", "type", "D:\\marker.txt"], timeout=60)
                self.assertIn(b"on d", out.stdout)
                self.assertFalse(os.path.exists(env.drive_link("z")))
                ver = env.run(["wine", "cmd", "/c", "ver"], timeout=60)
                self.assertIn(b"5.1", ver.stdout)  # Windows XP is NT 5.1
                env.set_version("win10")  # also works once z: is gone
                ver = env.run(["wine", "cmd", "/c", "ver"], timeout=60)
                self.assertIn(b"10.0", ver.stdout)
                self.assertEqual(env.windows_path(os.path.join(d_drive, "marker.txt")), "D:\\marker.txt")

                started = time.monotonic()
                with self.assertRaises(WineTimeout):
                    env.run(["wine", "cmd", "/c", "ping", "-n", "60", "127.0.0.1"], timeout=5)
                self.assertLess(time.monotonic() - started, 60)
            self.assertFalse(os.path.exists(root), "the temporary folder was not removed")
            self.assertTrue(os.path.exists(os.path.join(d_drive, "marker.txt")), "a mapped folder was touched")


if __name__ == "__main__":
    unittest.main(verbosity=1)
