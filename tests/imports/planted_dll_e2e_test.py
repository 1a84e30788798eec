#!/usr/bin/env python3
"""DLLs planted where a user can write, under the names of system DLLs the installer uses or Windows loads for
it, are never loaded by the installer or the uninstaller: beside the downloaded installer, in the temporary
folder, and beside the installed uninstaller (its own folder and current folder during the uninstall).

Wine prefers its own DLLs; the native-first override ("NAME=n,b") makes it look beside the program first, as
Windows does for a DLL that is not a known one. A probe that loads each name the default way shows that this
Wine, so configured, would pick every planted copy up; the installer and the uninstaller must pick up none."""

import argparse
import glob
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from world import WineWorld  # noqa: E402
from lifetime import unittest_main  # noqa: E402

ARGS = None
# WinINet and GDI+, which the programs use, and DLLs system DLLs load on their behalf later on. version.dll is
# left out: one of Wine's own system DLLs imports it, and Wine resolves that import beside the program while it
# loads the program's imports, before any code of ours runs. Windows takes what a known DLL imports from the
# system folder, and the programs themselves import only known DLLs (tests/imports/allowed_dlls.txt).
NAMES = ["wininet", "gdiplus", "uxtheme", "dwmapi", "cryptbase", "userenv"]


class PlantedDlls(WineWorld):
    WORK_PREFIX = "tvl-planted-"

    @classmethod
    def prepare_world(cls):
        cls.drive = cls.env.use_fresh_d(cls.work)
        base = cls.env.env.get("WINEDLLOVERRIDES", "")
        cls.overrides = {"WINEDLLOVERRIDES": ",".join(NAMES) + "=n,b" + (";" + base if base else "")}

    def plant(self, folder):
        os.makedirs(folder, exist_ok=True)
        for name in NAMES:
            shutil.copyfile(ARGS.dll, os.path.join(folder, name + ".dll"))

    def markers(self):
        found = []
        for root in (self.env.c_drive(), self.drive):
            found += glob.glob(os.path.join(root, "**", "*.loaded"), recursive=True)
        return sorted(found)

    def temporary_folder(self):
        out = self.env.run(["wine", "cmd", "/c", "echo %TEMP%"], timeout=60, check=True).stdout
        return self.env.host_path(out.decode("utf-8", "replace").strip())

    def run_bounded(self, args, cwd=None):
        return self.run_to_end(*args, env=self.overrides, cwd=cwd)

    def test_no_planted_dll_is_loaded_by_the_installer_or_the_uninstaller(self):
        downloads = os.path.join(self.env.c_drive(), "Downloads")
        temporary = self.temporary_folder()
        self.plant(downloads)
        self.plant(temporary)
        shutil.copyfile(ARGS.exe, os.path.join(downloads, "TvlInstall.exe"))

        # The control: a program that searches by name loads every planted copy beside it.
        shutil.copyfile(ARGS.probe, os.path.join(downloads, "probe.exe"))
        self.assertEqual(self.run_bounded(["wine", "C:\\Downloads\\probe.exe", *[n + ".dll" for n in NAMES]]), 0)
        self.env.wait_wineserver(60)
        self.assertEqual(self.markers(), sorted(os.path.join(downloads, n + ".dll.loaded") for n in NAMES))
        for marker in self.markers():
            os.remove(marker)

        self.assertEqual(self.run_bounded(["wine", "C:\\Downloads\\TvlInstall.exe", "/s"], cwd=downloads), 0)
        self.env.wait_wineserver(60)
        self.assertEqual(self.markers(), [], "loaded by the installer")

        install_dir = os.path.join(self.drive, "tarvola")
        self.assertTrue(os.path.isfile(os.path.join(install_dir, "TvlUninstall.exe")))
        self.plant(install_dir)
        self.run_bounded(["wine", "D:\\tarvola\\TvlUninstall.exe", "/s"], cwd=install_dir)
        # The uninstaller hands the folder to a copy of itself, which ends after it.
        deadline = time.monotonic() + 90
        while time.monotonic() < deadline and os.path.exists(os.path.join(install_dir, "TvlSoftMain.exe")):
            time.sleep(0.5)
        self.env.wait_wineserver(90)
        self.assertFalse(os.path.exists(os.path.join(install_dir, "TvlSoftMain.exe")), "not uninstalled")
        self.assertEqual(self.markers(), [], "loaded by the uninstaller or its copy")


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--dll", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--build", required=True)
    unittest_main(parser)
