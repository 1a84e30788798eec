#!/usr/bin/env python3
"""What the installer reads at start-up, on a Wine machine this test lays out:
the default install folder for several sets of fixed drives, the distribution
tags of the executable's own file name, the run flags of its real command line
and the OS name from the true Windows version. The probe prints one key=value
line per value as code-page-936 text."""

import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from wine_env import program_files_name  # noqa: E402
from world import WineWorld  # noqa: E402
from lifetime import unittest_main  # noqa: E402

ARGS = None
GB = 1 << 30


def whole_gb_choices(path):
    """The whole free gigabytes of the file system behind path, as Wine may count them (free or available
    blocks), rounded to a tenth first like the installer."""
    stat = os.statvfs(path)
    return {round(blocks * stat.f_frsize / GB, 1) // 1 for blocks in (stat.f_bavail, stat.f_bfree)}


class InstallerProbe(WineWorld):
    WORK_PREFIX = "tvl-drives-"

    def probe(self, name="installer_probe.exe", args=()):
        path = os.path.join(self.inst, name)
        if not os.path.exists(path):
            shutil.copy(ARGS.probe, path)
        result = self.env.run(["wine", "C:\\inst\\" + name, *args], timeout=120, check=True)
        values = {}
        for line in result.stdout.decode("gbk").splitlines():
            key, _, value = line.partition("=")
            values[key] = value
        return values

    def use_drives(self, **drives):
        """Only c: and the given letters (mapped to host folders) remain; Wine is restarted to see them."""
        self.env.use_only_drives(**drives)
        self.env.kill_wine()

    def folder(self, name, parent=None):
        path = tempfile.mkdtemp(prefix=name + "-", dir=parent or self.work)
        self.addCleanup(shutil.rmtree, path, True)
        return path

    # -- default install folder -------------------------------------------
    def test_only_the_system_drive_gives_program_files(self):
        self.use_drives()
        program_files = program_files_name(self.env.prefix, ARGS.probe)
        self.assertEqual(self.probe()["default_install_dir"], f"C:\\{program_files}\\tarvola")

    def test_a_second_fixed_drive_is_chosen_over_the_system_drive(self):
        # Both folders live on the host's one file system, so C: has exactly as much space as D:.
        self.use_drives(d=self.folder("d"))
        self.assertEqual(self.probe()["default_install_dir"], "D:\\tarvola")

    def test_equal_space_goes_to_the_earliest_letter(self):
        self.use_drives(k=self.folder("k"), e=self.folder("e"), g=self.folder("g"))
        self.assertEqual(self.probe()["default_install_dir"], "E:\\tarvola")

    def test_the_drive_with_more_space_wins(self):
        if not os.path.isdir("/dev/shm"):
            self.skipTest("no second file system (/dev/shm) to give a drive other free space")
        memory, disk = self.folder("shm", "/dev/shm"), self.folder("disk")
        small, large = sorted((memory, disk), key=lambda p: min(whole_gb_choices(p)))
        if max(whole_gb_choices(small)) + 2 > min(whole_gb_choices(large)):
            self.skipTest("the two file systems have about the same free space")
        # The larger one gets the later letter, so only the free space can choose it.
        self.use_drives(d=small, f=large)
        self.assertEqual(self.probe()["default_install_dir"], "F:\\tarvola")

    # -- file name and command line ---------------------------------------
    def test_distribution_tags_from_the_own_file_name(self):
        rows = [
            ("TvlInstall_ABC_bid_12_p_34.exe", "abc", "12", "34"),
            ("tvlinstall_shop_bid_1.exe", "shop", "", "bid_1"),
            ("tvlinstall2052_abc.exe", "abc", "", ""),
            ("TvlInstall_網X_bid_7.exe", "網x", "7", ""),
            ("setup.exe", "", "", ""),
        ]
        for name, aid, bid, pid in rows:
            with self.subTest(name=name):
                values = self.probe(name)
                self.assertEqual(values["file_name"], name)
                self.assertEqual((values["AID"], values["BID"], values["PID"]), (aid, bid, pid))

    def test_run_flags_from_the_real_command_line(self):
        keys = ("silent", "runAfterInstall", "runHidden", "autorunAtBoot", "startSilentTimer")
        rows = [
            ([], "00000"),
            (["/s"], "10001"),
            (["/S"], "00000"),
            (["x", "/s"], "00000"),
            (["[command][S][run]", "[runhide]"], "11001"),
            (["[Command][s][run][runhide][boot]"], "11111"),
            (["[Command] [s]"], "10001"),
            (["[Command][boot]"], "00010"),
        ]
        for args, flags in rows:
            with self.subTest(args=args):
                values = self.probe(args=args)
                self.assertEqual("".join(values[key] for key in keys), flags)

    # -- OS name ------------------------------------------------------------
    def test_os_name_follows_the_true_version(self):
        rows = [("win10", "Windows 10"), ("win81", "Windows 8.1"), ("win7", "Windows 7"),
                ("vista", "Windows Vista"), ("win2003", "Windows Server 2003")]
        try:
            for version, name in rows:
                with self.subTest(version=version):
                    self.env.run(["wine", "reg", "add", "HKCU\\Software\\Wine", "/v", "Version", "/d", version, "/f"],
                                 timeout=60, check=True)
                    self.assertEqual(self.probe()["os_name"], name)
        finally:
            self.env.run(["wine", "reg", "delete", "HKCU\\Software\\Wine", "/v", "Version", "/f"], timeout=60)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--probe", required=True)
    unittest_main(parser)


if __name__ == "__main__":
    main()
