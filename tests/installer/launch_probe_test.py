#!/usr/bin/env python3
"""The launch step when the main program has gone from the install folder: the wizard shows the error box
with its exact text, caption and style, silent mode shows nothing, and both end the process (exit code 0)."""

import argparse
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from wine_env import WineEnv  # noqa: E402
from lifetime import unittest_main  # noqa: E402

ARGS = None
MB_OK_ICONERROR = 0x10
MISSING_TEXT = "糟糕！未找到塔沃拉软件助手主程序,无法启动！请检查安装程序是否被拦截后重新安装。"


class LaunchWithoutMainProgram(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.env = WineEnv(keep_z=False)
        cls.env.start()
        cls.folder = os.path.join(cls.env.c_drive(), "product")
        os.makedirs(cls.folder)
        shutil.copyfile(ARGS.probe, os.path.join(cls.env.c_drive(), "launch_probe.exe"))

    @classmethod
    def tearDownClass(cls):
        cls.env.stop()

    def run_probe(self, mode):
        result = self.env.run(["wine", "C:\\launch_probe.exe", "C:\\product", mode], timeout=120)
        return result.returncode, result.stdout

    def test_missing_main_program(self):
        expected_box = ("box=" + "提示：" + "|" + MISSING_TEXT + "|" + str(MB_OK_ICONERROR) + "\n").encode("gbk")
        for mode, output in (("wizard", expected_box), ("silent", b"")):
            with self.subTest(mode):
                code, out = self.run_probe(mode)
                self.assertEqual(code, 0, "the step must end the installer")
                self.assertEqual(out, output)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--probe", required=True)
    unittest_main(parser)


if __name__ == "__main__":
    main()
