#!/usr/bin/env python3
"""The harness itself: drives and Windows version are what a test asked for,
a hung command is killed within its bound, and nothing is left behind."""

import os
import sys
import tempfile
import time
import unittest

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
