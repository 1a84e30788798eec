#!/usr/bin/env python3
"""Silent installs of the built installer under Wine that do not get to finish: killed at many moments of the
unpacking over an earlier installation, or short of disk space. Whatever happens, every payload file is either
absent, its old bytes or its new bytes, and a following run leaves exactly the payload.

Old bytes are made by the test: after a first install each payload file is rewritten with a short text naming
it, so old and new can be told apart byte for byte."""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from folders import folder_tree  # noqa: E402
from world import RUN_BOUND_SECONDS, WineWorld  # noqa: E402
from wizard_driver import wine_processes  # noqa: E402
from lifetime import unittest_main  # noqa: E402

ARGS = None
KILL_POINTS = 20
PARTIAL_SUFFIX = ".tvl-partial"
# What the installer writes into the folder beside the payload in a silent install without tags.
BESIDE_THE_PAYLOAD = {"TvlInstall.lst", "TvlIs.ini", "Promotion.ini", "塔沃拉软件助手.lnk"}


def old_bytes(name):
    return b"an older version of " + name.encode()


class Interruptions(WineWorld):
    WORK_PREFIX = "tvl-interrupt-"

    @classmethod
    def programs(cls):
        return {"TvlInstall.exe": ARGS.exe}

    @classmethod
    def prepare_world(cls):
        archive = zipfile.ZipFile(ARGS.payload)
        cls.payload = {info.filename: archive.read(info) for info in archive.infolist() if not info.is_dir()}
        cls.folders = {info.filename for info in archive.infolist() if info.is_dir()}

    def setUp(self):
        self.env.kill_wine()
        self.env.use_only_drives()

    def host(self, name):
        return os.path.join(self.install_dir, *name.split("/"))

    def start_installer(self, *options):
        return self.env.popen(["wine", "C:\\inst\\TvlInstall.exe", "/s", *options], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)

    def run_installer(self, *options):
        return self.run_to_end("wine", self.installer_path("TvlInstall.exe"), "/s", *options)

    def kill_installer(self, proc):
        for pid in wine_processes(self.env, "TvlInstall.exe"):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.env.stop_process(proc, 30)
        self.env.wait_wineserver(60)

    def changed_files(self):
        """How many payload files no longer hold their old bytes, partial files counted as changes."""
        changed = 0
        for name in self.payload:
            path = self.host(name)
            if os.path.exists(path + PARTIAL_SUFFIX):
                changed += 1
                continue
            try:
                with open(path, "rb") as f:
                    if f.read(64) != old_bytes(name)[:64]:
                        changed += 1
            except OSError:
                changed += 1
        return changed

    def make_old_installation(self):
        for name in self.payload:
            with open(self.host(name), "wb") as f:
                f.write(old_bytes(name))

    def assert_each_file_old_new_or_absent(self, allow_old=True):
        for name, new in self.payload.items():
            path = self.host(name)
            if not os.path.exists(path):
                continue
            with open(path, "rb") as f:
                data = f.read()
            allowed = (new, old_bytes(name)) if allow_old else (new,)
            self.assertIn(data, allowed, f"{name} is torn ({len(data)} bytes)")

    def partial_files(self):
        return sorted(p for p in folder_tree(self.install_dir) if p.endswith(PARTIAL_SUFFIX))

    def assert_exactly_the_payload(self):
        expected = set(self.payload) | self.folders
        tree = folder_tree(self.install_dir)
        self.assertEqual(expected - tree, set(), "missing")
        self.assertLessEqual(tree - expected, BESIDE_THE_PAYLOAD, "more than the payload")
        self.assert_each_file_old_new_or_absent(allow_old=False)

    # -- cases ----------------------------------------------------------------------------------------------------
    def test_killed_at_many_moments_over_an_earlier_installation(self):
        self.fresh_d()
        self.assertEqual(self.run_installer(), 0)
        files = len(self.payload)
        # From the first change on to the last files: spread over the unpacking by how far it got.
        points = sorted({round(i * (files - 1) / (KILL_POINTS - 1)) for i in range(KILL_POINTS)})
        reached = []
        for point in points:
            with self.subTest(killed_after_changes=point):
                self.make_old_installation()
                proc = self.start_installer()
                deadline = time.monotonic() + RUN_BOUND_SECONDS
                while proc.poll() is None and self.changed_files() <= point and time.monotonic() < deadline:
                    time.sleep(0.002)
                self.kill_installer(proc)
                reached.append(self.changed_files())
                self.assert_each_file_old_new_or_absent()
        # The kills did land inside the unpacking, not all before or after it.
        self.assertTrue(any(0 < n < files for n in reached), f"files changed at the kills: {reached}")

        self.assertEqual(self.run_installer(), 0)
        self.assert_exactly_the_payload()
        self.assertEqual(self.partial_files(), [], "partial files of the killed runs")

    def test_a_drive_too_small_fails_without_torn_or_partial_files(self):
        total = sum(len(data) for data in self.payload.values())
        page = 4096
        rows = (
            # Refused before anything is written: the payload claims more than the drive holds.
            ("refused at once", total // 2 // page * page, False),
            # Room for the bytes, but not for them rounded up to whole pages each: the writes run out midway.
            ("runs out midway", (total + page - 1) // page * page + 2 * page, True),
        )
        # The small file system is mounted on C:\\small and the install goes into a folder inside it: a folder that
        # is itself a mounted volume is refused as an install folder, as a link is.
        mount = os.path.join(self.env.c_drive(), "small")
        self.install_dir = os.path.join(mount, "tarvola")
        for name, size, midway in rows:
            with self.subTest(name):
                os.makedirs(mount, exist_ok=True)
                result = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", mount],
                                        capture_output=True, text=True)
                if result.returncode != 0:
                    self.skipTest(f"a small tmpfs cannot be mounted here: {result.stderr.strip()}")
                try:
                    # Too little room, before or during the writing, is its own exit code: the deployer can act on it.
                    self.assertEqual(self.run_installer("/D=C:\\small\\tarvola"), 3)
                    self.assert_each_file_old_new_or_absent(allow_old=False)
                    self.assertEqual(self.partial_files(), [], "partial files")
                    written = [n for n in self.payload if os.path.exists(self.host(n))]
                    if midway:
                        self.assertTrue(written, "the install stopped before it wrote a file")
                    else:
                        self.assertEqual(folder_tree(self.install_dir), set(), "something was written")
                finally:
                    self.env.kill_wine()
                    subprocess.run(["umount", "-l", mount], capture_output=True)
                    shutil.rmtree(mount, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--payload", required=True)
    unittest_main(parser)


if __name__ == "__main__":
    main()
