#!/usr/bin/env python3
"""The product's uninstaller under Wine after a real silent install, judged from outside: programs planted under
the names of cmd.exe and ping where a search would find them never run, a program of the payload that is still
running keeps its file and stays in the rewritten record with exit code 3, a main program of the same name
started from another folder keeps running, and an install folder reached through a link is refused whole.

Wine runs every program as an administrator, so the copy's folder lies in C:\\windows\\Temp and what stays is
scheduled for removal at restart; the run without administrator rights cannot be shown here."""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from folders import folder_tree  # noqa: E402
from lifetime import unittest_main  # noqa: E402
from world import WineWorld  # noqa: E402
from wizard_driver import wine_processes  # noqa: E402

ARGS = None
NAME = "塔沃拉软件助手"
UNINSTALL_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + NAME
SESSION_MANAGER = "HKLM\\System\\CurrentControlSet\\Control\\Session Manager"
PLANTED_NAMES = ("cmd.exe", "ping.exe", "ping.bat")


class Uninstall(WineWorld):
    WORK_PREFIX = "tvl-uninstall-"

    @classmethod
    def programs(cls):
        return {"TvlInstall.exe": ARGS.exe}

    @classmethod
    def prepare_world(cls):
        cls.env.set_version("win7")
        echoed = cls.env.run(["wine", "cmd", "/c", "echo %TEMP%"], timeout=60, check=True)
        cls.user_temp = cls.env.host_path(echoed.stdout.decode().strip())
        cls.system_temp = os.path.join(cls.env.c_drive(), "windows", "temp")

    def setUp(self):
        self.fresh_d()

    def tearDown(self):
        self.env.kill_wine()
        for folder in (self.user_temp, self.system_temp):
            for name in PLANTED_NAMES:
                for path in glob.glob(os.path.join(folder, name + "*")):
                    os.remove(path)
        self.env.run(["wine", "reg", "delete", UNINSTALL_KEY, "/f", "/reg:32"], timeout=60)
        self.env.run(["wine", "reg", "delete", SESSION_MANAGER, "/v", "PendingFileRenameOperations", "/f"],
                     timeout=60)

    # -- helpers ------------------------------------------------------------
    def install(self):
        self.assertEqual(self.run_to_end("wine", self.installer_path("TvlInstall.exe"), "/s"), 0)
        self.assertIn("TvlUninstall.exe", os.listdir(self.install_dir))

    def plant(self, folder):
        for name in ("cmd.exe", "ping.exe"):
            shutil.copyfile(ARGS.planted, os.path.join(folder, name))
        with open(os.path.join(folder, "ping.bat"), "w") as f:
            f.write('@echo %0 %* > "%~dp0ping.bat.ran"\r\n')

    def marks(self, *folders):
        return sorted(path for folder in folders for path in glob.glob(os.path.join(folder, "*.ran")))

    def copy_folders(self):
        return [path for folder in (self.user_temp, self.system_temp)
                for path in glob.glob(os.path.join(folder, "tvu*"))]

    def uninstall(self, program, cwd):
        """Runs the uninstaller silently and waits for its copy to have removed itself and its folder."""
        result = self.env.run(["wine", program, "/s"], timeout=120, cwd=cwd)
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and self.copy_folders():
            time.sleep(0.5)
        self.assertEqual(self.copy_folders(), [], "the copy did not remove itself and its folder")
        return result.returncode

    def start(self, program, *args):
        self.env.popen(["wine", program, *args], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def command_lines(self, name):
        lines = []
        for pid in wine_processes(self.env, name):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    lines.append(f.read().split(b"\0")[0].decode("utf-8", "replace"))
            except OSError:
                pass
        return sorted(lines)

    def wait_for(self, name, count):
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and len(self.command_lines(name)) < count:
            time.sleep(0.3)
        self.assertEqual(len(self.command_lines(name)), count, self.command_lines(name))

    def uninstall_entry_exists(self):
        return self.env.run(["wine", "reg", "query", UNINSTALL_KEY, "/reg:32"], timeout=60).returncode == 0

    def pending_removals(self):
        out = self.env.run(["wine", "reg", "query", SESSION_MANAGER, "/v", "PendingFileRenameOperations"],
                           timeout=60).stdout.decode("utf-8", "replace")
        # reg.exe prints a multi-string's parts on one line, each ended by a written-out "\0".
        parts = out.replace("REG_MULTI_SZ", "\\0").split("\\0")
        return [part.strip() for part in parts if part.strip().startswith("\\??\\")]

    # -- cases ----------------------------------------------------------------
    def test_a_running_payload_program_stays_recorded_and_nothing_planted_runs(self):
        self.install()
        # A program of the payload that does not close by itself, still running when the uninstaller starts.
        shutil.copyfile(ARGS.linger, os.path.join(self.install_dir, "TvlSoftUpdate.exe"))
        self.start("D:\\tarvola\\TvlSoftUpdate.exe", "300")
        other = os.path.join(self.drive, "other")
        os.makedirs(other)
        shutil.copyfile(os.path.join(self.install_dir, "TvlSoftMain.exe"), os.path.join(other, "TvlSoftMain.exe"))
        self.start("D:\\other\\TvlSoftMain.exe")
        self.start("D:\\tarvola\\TvlSoftMain.exe")
        self.wait_for("TvlSoftMain.exe", 2)
        self.wait_for("TvlSoftUpdate.exe", 1)
        for folder in (self.user_temp, self.system_temp, self.install_dir):
            self.plant(folder)

        code = self.uninstall("D:\\tarvola\\TvlUninstall.exe", cwd=self.install_dir)

        self.assertEqual(self.marks(self.user_temp, self.system_temp, self.install_dir), [])
        self.assertEqual(code, 3)
        # The planted names were never the product's, so they stay with what is still in use and its record.
        self.assertEqual(folder_tree(self.install_dir),
                         {"TvlSoftUpdate.exe", "TvlInstall.lst", *PLANTED_NAMES})
        with open(os.path.join(self.install_dir, "TvlInstall.lst"), "rb") as f:
            self.assertEqual(f.read().decode("utf-8").splitlines()[1:], ["F TvlSoftUpdate.exe"])
        self.assertEqual(self.command_lines("TvlSoftMain.exe"), ["D:\\other\\TvlSoftMain.exe"])
        self.assertEqual(len(self.command_lines("TvlSoftUpdate.exe")), 1)
        self.assertEqual(self.pending_removals(), ["\\??\\D:\\tarvola\\TvlSoftUpdate.exe",
                                                   "\\??\\D:\\tarvola\\TvlInstall.lst", "\\??\\D:\\tarvola"])
        self.assertFalse(self.uninstall_entry_exists())

    def test_a_linked_install_folder_is_refused_and_one_left_as_current_folder_goes(self):
        self.install()
        # A Unix symbolic link inside the drive stands in for a junction: Wine reports it as a reparse point.
        os.symlink(self.install_dir, os.path.join(self.drive, "link"))
        before = {path: os.path.getsize(os.path.join(self.install_dir, path))
                  for path in folder_tree(self.install_dir) if not path.endswith("/")}

        self.assertEqual(self.uninstall("D:\\link\\TvlUninstall.exe", cwd=self.install_dir), 1)
        self.assertEqual({path: os.path.getsize(os.path.join(self.install_dir, path))
                          for path in folder_tree(self.install_dir) if not path.endswith("/")}, before)
        self.assertTrue(self.uninstall_entry_exists())

        for folder in (self.user_temp, self.system_temp):
            self.plant(folder)
        self.assertEqual(self.uninstall("D:\\tarvola\\TvlUninstall.exe", cwd=self.install_dir), 0)
        self.assertEqual(self.marks(self.user_temp, self.system_temp), [])
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and os.path.exists(self.install_dir):
            time.sleep(0.5)
        self.assertFalse(os.path.exists(self.install_dir), os.listdir(self.install_dir)
                         if os.path.exists(self.install_dir) else "")
        self.assertFalse(self.uninstall_entry_exists())
        self.assertEqual(self.pending_removals(), [])

    def test_folders_inside_the_installation_that_are_links_are_never_entered(self):
        self.install()
        # Folders of the installation replaced by links (Unix symbolic links stand in for junctions): one to an
        # outside folder with a file of the name the installation had there, one to an empty outside folder.
        outside = os.path.join(self.drive, "outside")
        full, empty = os.path.join(outside, "full"), os.path.join(outside, "empty")
        os.makedirs(full)
        os.makedirs(empty)
        with open(os.path.join(full, "main.ini"), "wb") as f:
            f.write(b"outside file\r\n")
        for relative, target in ((("Config",), full), (("Skin", "ResPack", "SoftClass", "1"), empty)):
            path = os.path.join(self.install_dir, *relative)
            shutil.rmtree(path)
            os.symlink(target, path)
        before = folder_tree(outside)

        self.assertEqual(self.uninstall("D:\\tarvola\\TvlUninstall.exe", cwd=self.drive), 0)
        self.assertEqual(folder_tree(outside), before, "something behind a link was removed")
        with open(os.path.join(full, "main.ini"), "rb") as f:
            self.assertEqual(f.read(), b"outside file\r\n")
        # Everything of the product's that is not behind a link is gone; a link itself may stay (Wine shows a
        # folder link as a plain folder on a handle, so it is left rather than removed through that handle).
        left = [os.path.relpath(os.path.join(here, name), self.install_dir)
                for here, _, files in os.walk(self.install_dir) for name in files] \
            if os.path.exists(self.install_dir) else []
        self.assertEqual(left, [])
        self.assertFalse(self.uninstall_entry_exists())


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--planted", required=True)
    parser.add_argument("--linger", required=True)
    parser.add_argument("--build", required=True)
    unittest_main(parser)


if __name__ == "__main__":
    main()
