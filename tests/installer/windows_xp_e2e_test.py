#!/usr/bin/env python3
"""The release on the oldest Windows it is made for: a 32-bit prefix that reports Windows XP (a 64-bit prefix
offers no XP). The import tables say the release asks nothing of kernel32, user32, GDI+ or WinINet that XP
lacks; this runs it there. A silent install into the default folder, which on a 32-bit XP with a single drive
is C:\\Program Files\\tarvola, with its registry entry and its reports; then the wizard's Welcome page, left
through the exit question.

Wine runs a 32-bit prefix with 32-bit Wine only, so this needs a machine whose kernel runs 32-bit code."""

import argparse
import os
import shutil
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from folders import folder_tree  # noqa: E402
from lifetime import unittest_main  # noqa: E402
from world import WineWorld  # noqa: E402
from wizard_driver import QUESTION_CAPTION, Wizard  # noqa: E402

ARGS = None
INSTALLER = "C:\\inst\\TvlInstall_ABC_bid_12_p_34.exe"
UNINSTALL_ENTRY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\塔沃拉软件助手"


class WindowsXp(WineWorld):
    WORK_PREFIX = "tvl-xp-"
    ENV_OPTIONS = {"arch": "win32", "version": "winxp"}
    PRIVATE_DISPLAY = True

    @classmethod
    def programs(cls):
        return {"TvlInstall_ABC_bid_12_p_34.exe": ARGS.exe}

    @classmethod
    def reporting_build(cls):
        return ARGS.build

    @classmethod
    def prepare_world(cls):
        # c: alone: the default folder is then the one under Program Files.
        cls.env.use_only_drives()
        cls.env.kill_wine()
        cls.archive = zipfile.ZipFile(ARGS.payload)
        cls.install_dir = os.path.join(cls.env.c_drive(), "Program Files", "tarvola")

    def setUp(self):
        shutil.rmtree(self.install_dir, ignore_errors=True)
        self.fake.clear()

    def test_the_prefix_is_a_32_bit_windows_xp(self):
        ver = self.env.run(["wine", "cmd", "/c", "ver"], timeout=60)
        self.assertIn(b"5.1.2600", ver.stdout, "the prefix does not report Windows XP")
        self.assertFalse(os.path.isdir(os.path.join(self.env.c_drive(), "windows", "syswow64")),
                         "a 32-bit prefix has no 64-bit half")

    def test_silent_install_into_program_files_with_entry_and_reports(self):
        log = os.path.join(self.env.c_drive(), "xp-install.log")
        code = self.run_to_end("wine", INSTALLER, "/s", "/LOG=C:\\xp-install.log")
        with open(log, "rb") as f:
            log_text = f.read().decode("utf-8")
        self.assertEqual(code, 0, log_text)
        expected = {info.filename for info in self.archive.infolist()}
        self.assertEqual(folder_tree(self.install_dir) & expected, expected, "the payload is not all there")
        self.assertIn("C:\\Program Files\\tarvola", log_text)

        entry = self.env.run(["wine", "reg", "query", UNINSTALL_ENTRY, "/v", "UninstallString"], timeout=60)
        self.assertEqual(entry.returncode, 0, "no uninstall entry")
        self.assertIn("C:\\Program Files\\tarvola\\TvlUninstall.exe",
                      entry.stdout.decode("utf-8", "replace"))

        stat = self.fake.wait_for(lambda r: r.service == "statistics", timeout=30)
        self.assertIsNotNone(stat, "no statistics request arrived")
        self.assertIsNone(stat.decode_error)
        self.assertIn(b"XP", dict(stat.document_fields)["Os"])
        self.assertIsNotNone(self.fake.wait_for(lambda r: r.service == "promotion", timeout=30),
                             "no promotion request arrived")

    def test_the_wizard_shows_its_welcome_page_and_leaves_when_asked(self):
        wizard = Wizard.start(self.env, INSTALLER)
        try:
            wizard.wait_welcome()
            wizard.click(wizard.page.close_button)
            wizard.answer(wizard.wait_for_window(QUESTION_CAPTION), "Return")
            self.assertEqual(wizard.wait_ended(), 0)
        finally:
            wizard.kill()
        self.assertFalse(os.path.exists(self.install_dir), "leaving at the Welcome page installed something")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--payload", required=True)
    parser.add_argument("--build", required=True, help="the build folder, for its report settings")
    unittest_main(parser)


if __name__ == "__main__":
    main()
