#!/usr/bin/env python3
"""How the installer ends, and that its log's last line says why.

A damaged installer changes nothing. Copies of the built installer with one carried resource damaged (a byte
flipped, found through the file's resource table) or taken out of the table are run under Wine: silently, where
each must end with exit code 2 before anything is written or ended, its log's last line naming the resource;
over an installation whose main program runs, which must be left as it was; and as the wizard, which must say so
in a message and end with 2 once it is closed.

Without a window driver (DISPLAY empty, so Wine can make no window) a silent install still installs, reports and
ends with 0; the wizard ends with its own code. One prefix for all cases, each with a fresh d:."""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from carried_resources import (AGREEMENT, IMAGE_PACK, PAYLOAD, SKIN_PACK, flipped, rcdata,  # noqa: E402
                               renumbered)
from fake_services import FakeServices  # noqa: E402
from folders import folder_tree  # noqa: E402
from lifetime import unittest_main  # noqa: E402
from world import WineWorld  # noqa: E402
from wizard_driver import QUESTION_CAPTION, Wizard, wine_processes  # noqa: E402

ARGS = None
UNINSTALL_ENTRY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\塔沃拉软件助手"
DAMAGE = "exit code 2: the installer is damaged: "


def entry_offsets(payload_path):
    """Offsets inside the archive: the first entry's name, and the first byte of the last file entry's data."""
    with zipfile.ZipFile(payload_path) as archive:
        entries = archive.infolist()
        first = entries[0].header_offset + 30
        last = [info for info in entries if not info.is_dir() and info.compress_size > 0][-1]
    with open(payload_path, "rb") as f:
        f.seek(last.header_offset + 26)
        name_length, extra_length = int.from_bytes(f.read(2), "little"), int.from_bytes(f.read(2), "little")
    return first, last.header_offset + 30 + name_length + extra_length


class DamagedInstaller(WineWorld):
    WORK_PREFIX = "tvl-damaged-"

    @classmethod
    def prepare_world(cls):
        cls.exe_folder = cls.inst
        with open(ARGS.exe, "rb") as f:
            cls.good = f.read()
        cls.carried = rcdata(cls.good)
        for number in (PAYLOAD, SKIN_PACK, IMAGE_PACK, AGREEMENT):
            assert number in cls.carried, f"resource {number} not found in the installer"
        cls.first_entry, cls.last_entry_data = entry_offsets(ARGS.payload)

    def setUp(self):
        self.fresh_d()

    def tearDown(self):
        self.env.kill_wine()

    def installer(self, name, data):
        path = os.path.join(self.exe_folder, name)
        with open(path, "wb") as f:
            f.write(data)
        return "C:\\inst\\" + name

    def run_logged(self, exe, *args, env=None):
        """Runs an installer with a log; gives its exit code and the log's lines. env adds to Wine's."""
        log = os.path.join(self.exe_folder, "run.log")
        if os.path.exists(log):
            os.remove(log)
        code = self.run_to_end("wine", exe, *args, "/LOG=C:\\inst\\run.log", env=env)
        lines = []
        if os.path.exists(log):
            with open(log, "rb") as f:
                lines = f.read().decode("utf-8").splitlines()
        return code, lines

    def run_silent(self, exe, *args):
        return self.run_logged(exe, "/s", *args)

    def uninstall_entry_exists(self):
        result = self.env.run(["wine", "reg", "query", UNINSTALL_ENTRY, "/reg:32"], timeout=60)
        return result.returncode == 0

    def temporary_files(self):
        users = os.path.join(self.env.c_drive(), "users")
        return [path for path in glob.glob(os.path.join(users, "**", "tvl*.tmp"), recursive=True)]

    def assert_last_line(self, lines, *fragments):
        self.assertTrue(lines, "no log written")
        for fragment in fragments:
            self.assertIn(fragment, lines[-1], "the log's last line; the log:\n" + "\n".join(lines))

    # -- cases ----------------------------------------------------------------------------------------------------
    def test_a_damaged_copy_writes_nothing_and_names_what_is_damaged(self):
        payload_size = self.carried[PAYLOAD].size
        rows = [
            ("payload, first entry", flipped(self.good, PAYLOAD, self.first_entry), "the payload"),
            ("payload, middle", flipped(self.good, PAYLOAD, payload_size // 2), "the payload"),
            ("payload, last entry's data", flipped(self.good, PAYLOAD, self.last_entry_data), "the payload"),
            ("skin pack", flipped(self.good, SKIN_PACK, self.carried[SKIN_PACK].size // 2), "the skin pack"),
            ("image pack", flipped(self.good, IMAGE_PACK, -1), "the installer's image pack"),
            ("agreement", flipped(self.good, AGREEMENT, 0), "the agreement"),
            # The number below the first keeps the table's order: the lookup still works, and finds nothing.
            ("skin pack removed", renumbered(self.good, SKIN_PACK, SKIN_PACK - 1), "the skin pack is missing"),
        ]
        self.assertFalse(self.uninstall_entry_exists(), "a fresh prefix")
        before = set(self.temporary_files())
        started = time.monotonic()
        for name, data, named in rows:
            with self.subTest(name):
                shutil.rmtree(self.drive)
                os.makedirs(self.drive)
                code, lines = self.run_silent(self.installer("TvlInstall_damaged.exe", data))
                self.assertEqual(code, 2)
                self.assertEqual(folder_tree(self.drive), set(), "nothing written, not even the install folder")
                self.assert_last_line(lines, DAMAGE, named)
                self.assertFalse(self.uninstall_entry_exists(), "no uninstall entry")
                self.assertEqual(set(self.temporary_files()), before, "no temporary file left")
        print(f"{len(rows)} damaged copies run in {time.monotonic() - started:.1f} s", file=sys.stderr)

    def test_a_damaged_payload_leaves_a_running_installation_alone(self):
        code, _ = self.run_silent(self.installer("TvlInstall.exe", self.good))
        self.assertEqual(code, 0)
        self.assertTrue(self.uninstall_entry_exists(), "the look-up finds the entry the good copy made")
        main = self.env.popen(["wine", "D:\\tarvola\\TvlSoftMain.exe"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + 30
            while not wine_processes(self.env, "TvlSoftMain.exe") and time.monotonic() < deadline:
                time.sleep(0.3)
            running = wine_processes(self.env, "TvlSoftMain.exe")
            self.assertTrue(running, "the main program started")

            def files():
                tree = {}
                for folder, _, names in os.walk(self.install_dir):
                    for name in names:
                        info = os.stat(os.path.join(folder, name))
                        tree[os.path.join(folder, name)] = (info.st_size, info.st_mtime_ns)
                return tree
            before = files()
            damaged = flipped(self.good, PAYLOAD, self.last_entry_data)
            code, lines = self.run_silent(self.installer("TvlInstall_damaged.exe", damaged))
            self.assertEqual(code, 2)
            self.assert_last_line(lines, DAMAGE, "the payload")
            self.assertEqual(files(), before, "every file's size and time as they were")
            self.assertEqual(wine_processes(self.env, "TvlSoftMain.exe"), running, "the main program still runs")
        finally:
            self.env.stop_process(main, 0.1)

    def test_the_wizard_says_so_and_ends_with_two(self):
        exe = self.installer("TvlInstall_damaged.exe", flipped(self.good, PAYLOAD, self.carried[PAYLOAD].size // 2))
        wizard = Wizard.start(self.env, exe, "/LOG=C:\\inst\\run.log")
        try:
            wizard.wait_welcome()
            wizard.click(wizard.page.install_button)
            message = wizard.wait_for_window(QUESTION_CAPTION)
            self.assertEqual(os.listdir(self.drive), [], "nothing written while the message is up")
            wizard.answer(message, "Return")
            self.assertEqual(wizard.wait_ended(), 2)
        finally:
            wizard.kill()
        self.assertEqual(os.listdir(self.drive), [], "nothing written")
        with open(os.path.join(self.exe_folder, "run.log"), "rb") as f:
            self.assert_last_line(f.read().decode("utf-8").splitlines(), DAMAGE, "the payload")


    def test_without_a_window_driver(self):
        exe = self.installer("TvlInstall_ABC.exe", self.good)
        no_display = {"DISPLAY": ""}
        with self.subTest("silent"), FakeServices.from_build(ARGS.build) as fake:
            code, lines = self.run_logged(exe, "/s", env=no_display)
            # A silent run asks for no window, so it has none to miss.
            self.assertFalse(any("window could not be made" in line for line in lines), "\n".join(lines))
            self.assertEqual(code, 0)
            self.assertIn("TvlSoftMain.exe", os.listdir(self.install_dir))
            self.assertIsNotNone(fake.wait_for(lambda r: r.service == "statistics", timeout=5), "statistics report")
            self.assertIsNotNone(fake.wait_for(lambda r: r.service == "promotion", timeout=5), "promotion report")
            self.assert_last_line(lines, "exit code 0: installed, and the report is done")
        with self.subTest("wizard"):
            shutil.rmtree(self.drive)
            os.makedirs(self.drive)
            code, lines = self.run_logged(exe, env=no_display)
            self.assertEqual(code, 4)
            self.assert_last_line(lines, "exit code 4: the installer's window could not be made")
            self.assertEqual(os.listdir(self.drive), [], "nothing written")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--payload", required=True)
    parser.add_argument("--build", required=True, help="the build folder: its report hosts are routed to loopback")
    unittest_main(parser)


if __name__ == "__main__":
    main()
