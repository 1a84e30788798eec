#!/usr/bin/env python3
"""A silent install over an earlier installation that someone rearranged beforehand, under Wine: one table of
what a user of the machine could have planted in the install folder (a folder of the archive or a file as a
link to a place outside, a file as a second name of an outside file, a planted partial name, LoginConfig.ini as
a link). Each row runs over a copy of one installation the installer made, and is judged by the outside target
(nothing gained, nothing changed, read-only attribute included), the exit code and the log line.

Wine cannot make NTFS junctions or Windows symbolic links; a Unix symbolic link inside the drive stands in for
either (Wine reports it as a reparse point by name). Hard links are made from Linux (os.link): Wine reports
their number of names on a handle."""

import argparse
import os
import re
import shutil
import stat
import subprocess
import sys
import threading
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import silent_install_e2e_test as silent  # noqa: E402
from deploy_e2e_test import read_log  # noqa: E402
from lifetime import unittest_main  # noqa: E402
from world import WineWorld  # noqa: E402

ARGS = None
INSTALLER = "TvlInstall_ABC_bid_12_p_34.exe"
OUTSIDE_TEXT = b"outside file: not the installer's\r\n"
PROTECTED = re.compile(r"earlier installation named by the uninstall entry: protected owner and permissions set on "
                       r"(\d+) objects, (\d+) links and second names of files left as they are, (\d+) failed")


def snapshot(root):
    """Every name under root with what it holds and its permission bits, links not followed."""
    found = {}
    for here, folders, files in os.walk(root):
        for name in folders + files:
            path = os.path.join(here, name)
            info = os.lstat(path)
            content = None
            if stat.S_ISREG(info.st_mode):
                with open(path, "rb") as f:
                    content = f.read()
            found[os.path.relpath(path, root)] = (stat.S_IFMT(info.st_mode), stat.S_IMODE(info.st_mode), content)
    return found


class UpgradeOverLinks(WineWorld):
    run_installer = silent.SilentInstall.run_installer
    copy_installer = silent.SilentInstall.copy_installer

    WORK_PREFIX = "tvl-links-"

    @classmethod
    def prepare_world(cls):
        cls.exe_folder = cls.inst
        cls.log_folder = os.path.join(cls.env.c_drive(), "logs")
        os.makedirs(cls.log_folder)
        cls.archive = zipfile.ZipFile(ARGS.payload)

    def payload_file(self, name):
        return self.archive.read(name.replace(os.sep, "/"))

    def test_nothing_is_written_through_what_was_planted(self):
        # The earlier installation, made once by the installer and copied for each row.
        self.fresh_d()
        installer = self.copy_installer(INSTALLER)
        # The folder is named rather than left to the default: under load Wine once showed the fresh d: as no fixed
        # drive to a run right after the restart, and the default became Program Files.
        code, seconds = self.run_installer(installer, "/s", "/D=D:\\tarvola")
        self.assertEqual(code, 0)
        print(f"first install: {seconds:.1f} s", file=sys.stderr)
        installed = os.path.join(self.work, "installed")
        shutil.copytree(self.install_dir, installed, symlinks=True)

        def folder_link(relative):
            def plant(outside):
                target = os.path.join(self.install_dir, relative)
                shutil.rmtree(target)
                os.symlink(outside, target)
            return plant

        def file_link(relative):
            def plant(outside):
                target = os.path.join(self.install_dir, relative)
                if os.path.exists(target):
                    os.remove(target)
                os.symlink(os.path.join(outside, "file.txt"), target)
            return plant

        def hard_link(relative, read_only=False):
            def plant(outside):
                target = os.path.join(self.install_dir, relative)
                os.remove(target)
                if read_only:
                    os.chmod(os.path.join(outside, "file.txt"), 0o444)
                os.link(os.path.join(outside, "file.txt"), target)
            return plant

        main_ini = os.path.join("Config", "main.ini")
        res_pack = os.path.join("Skin", "ResPack")
        linked_folder_line = "in the install folder is a link to another place"
        # Wine shows a file's symbolic link as the plain file it leads to (no reparse attribute, the target's
        # count of names), so the installer cannot tell it from a file there; it shows a second name's count.
        # Wine also replaces a read-only name where Windows refuses to: that row ends installed under Wine.
        # name, what is planted, exit code, a log line fragment, the file that must then hold the payload's bytes,
        # whether the outside text must stay out of LoginConfig.ini
        rows = [
            ("top-level folder as a link", folder_link("Config"), 1,
             "install failed: the folder Config " + linked_folder_line, None, True),
            ("nested folder as a link", folder_link(res_pack), 1,
             "install failed: the folder Skin\\ResPack " + linked_folder_line, None, True),
            ("payload file as a symbolic link", file_link(main_ini), 0, "installed", main_ini, True),
            ("payload file as a second name", hard_link(main_ini), 0, "installed", main_ini, True),
            ("read-only payload file as a second name", hard_link(main_ini, read_only=True), 0, "installed",
             main_ini, True),
            ("planted partial name as a link", file_link("TvlSoftMain.exe.tvl-partial"), 0, "installed",
             "TvlSoftMain.exe", True),
            ("LoginConfig.ini as a symbolic link", file_link("LoginConfig.ini"), 0, "installed", None, False),
            ("LoginConfig.ini as a second name", hard_link("LoginConfig.ini"), 0,
             "LoginConfig.ini: a link or a second name of another file, replaced as a name", None, True),
        ]
        for index, (name, plant, expected_code, log_fragment, payload_target, text_kept_out) in enumerate(rows):
            with self.subTest(name):
                self.fresh_d()
                shutil.copytree(installed, self.install_dir, symlinks=True)
                outside = os.path.join(self.drive, "outside")
                os.makedirs(outside)
                with open(os.path.join(outside, "file.txt"), "wb") as f:
                    f.write(OUTSIDE_TEXT)
                with open(os.path.join(outside, "main.ini"), "wb") as f:
                    f.write(OUTSIDE_TEXT)
                plant(outside)
                # In every row, also a file the install does not write: a second name of an outside file.
                os.link(os.path.join(outside, "main.ini"), os.path.join(self.install_dir, "notes.dat"))
                before = snapshot(outside)
                log_name = f"row{index}.log"
                code, seconds = self.run_installer(installer, "/s", "/D=D:\\tarvola", "/LOG=C:\\logs\\" + log_name)
                log = read_log(os.path.join(self.log_folder, log_name))
                print(f"{name}: {seconds:.1f} s", file=sys.stderr)

                self.assertEqual(snapshot(outside), before, "the outside target changed")
                self.assertEqual(code, expected_code, log)
                self.assertTrue(any(log_fragment in line for line in log.splitlines()),
                                f"no log line with {log_fragment!r}:\n{log}")
                if payload_target:
                    path = os.path.join(self.install_dir, payload_target)
                    self.assertFalse(os.path.islink(path), "still a link")
                    self.assertEqual(os.stat(path).st_nlink, 1, "still a second name")
                    with open(path, "rb") as f:
                        self.assertEqual(f.read(), self.payload_file(payload_target))
                if expected_code == 0:
                    login = os.path.join(self.install_dir, "LoginConfig.ini")
                    self.assertFalse(os.path.islink(login))
                    self.assertEqual(os.stat(login).st_nlink, 1)
                    with open(login, "rb") as f:
                        text = f.read()
                    self.assertIn(b"AID=abc", text)
                    if text_kept_out:
                        self.assertNotIn(OUTSIDE_TEXT.strip(), text, "outside text taken in")
                self.assertEqual([n for n in os.listdir(self.install_dir) if n.endswith(".tvl-partial")], [],
                                 "partial names left")
                # The folder is named by the uninstall entry the first install wrote: before writing, its objects
                # are given the protected owner and permissions (Wine keeps no access lists, so only the log and
                # the outside file's mode can show it), and the second name notes.dat is left alone. A refused
                # install writes nothing and changes nothing.
                protected = PROTECTED.search(log)
                if expected_code == 0:
                    self.assertIsNotNone(protected, log)
                    self.assertGreater(int(protected.group(1)), 0)
                    self.assertGreaterEqual(int(protected.group(2)), 1, "the second name was not left alone")
                else:
                    self.assertIsNone(protected, log)

        # A folder swapped for a link while the install runs, between its first file and its last: a program in
        # the prefix waits for the first file to be in place (the main program, emptied beforehand, gets its
        # bytes), stops the installer there and moves folders aside; a link from Linux takes each moved one's
        # place before the installer goes on. The install folder itself is held open without delete sharing and
        # cannot be moved; the last folder of the archive, not reached yet, is checked when it is reached and
        # refused as a link. Either way nothing lands outside.
        self.fresh_d()
        shutil.copytree(installed, self.install_dir, symlinks=True)
        outside = os.path.join(self.drive, "outside")
        os.makedirs(outside)
        with open(os.path.join(outside, "file.txt"), "wb") as f:
            f.write(OUTSIDE_TEXT)
        open(os.path.join(self.install_dir, "TvlSoftMain.exe"), "wb").close()
        last_folder = "Skin\\ResPack\\SoftClass\\2"
        shutil.copyfile(ARGS.swapper, os.path.join(self.inst, "swapper.exe"))
        report = os.path.join(self.env.c_drive(), "logs", "swap.txt")
        go = os.path.join(self.env.c_drive(), "logs", "swap.go")
        before = snapshot(outside)
        swapper = self.env.popen(["wine", "C:\\inst\\swapper.exe", os.path.basename(installer),
                                  "D:\\tarvola\\TvlSoftMain.exe", "C:\\logs\\swap.txt", "C:\\logs\\swap.go",
                                  "D:\\tarvola", "D:\\tarvola\\" + last_folder],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        moved = []

        def link_moved_folders():
            deadline = time.monotonic() + 120
            while time.monotonic() < deadline and not os.path.exists(report):
                time.sleep(0.01)
            time.sleep(0.05)
            with open(report) as f:
                lines = f.read().splitlines()
            for line in lines:
                if line.startswith("moved "):
                    windows_path = line[len("moved "):]
                    moved.append(windows_path)
                    os.symlink(outside, self.env.host_path(windows_path))
            open(go, "wb").close()

        linker = threading.Thread(target=link_moved_folders, daemon=True)
        linker.start()
        code, seconds = self.run_installer(installer, "/s", "/D=D:\\tarvola", "/LOG=C:\\logs\\swap.log")
        linker.join(30)
        swapped = self.env.stop_process(swapper, 60)
        log = read_log(os.path.join(self.log_folder, "swap.log"))
        print(f"folder swapped while running: {seconds:.1f} s, moved {moved}", file=sys.stderr)
        with open(report) as f:
            print(f.read(), file=sys.stderr)
        self.assertEqual(swapped, 0, "the installer was not caught between its first and last file")
        self.assertEqual(snapshot(outside), before, "the outside target changed")
        self.assertNotIn("D:\\tarvola", moved, "the install folder could be moved while held")
        self.assertEqual(moved, ["D:\\tarvola\\" + last_folder])
        self.assertEqual(code, 1, log)
        self.assertIn(f"install failed: the folder {last_folder} {linked_folder_line}", log)

        # A folder the uninstall entry does not name keeps its permissions, whatever TvlInstall.lst it holds.
        self.fresh_d()
        chosen = os.path.join(self.drive, "chosen")
        shutil.copytree(installed, chosen, symlinks=True)
        code, _ = self.run_installer(installer, "/s", "/D=D:\\chosen", "/LOG=C:\\logs\\chosen.log")
        log = read_log(os.path.join(self.log_folder, "chosen.log"))
        self.assertEqual(code, 0, log)
        self.assertIsNone(PROTECTED.search(log), "a folder that is not ours was given other permissions")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--payload", required=True)
    parser.add_argument("--build", required=True, help="the build folder, for its report settings")
    parser.add_argument("--swapper", required=True, help="the program that swaps folders while an install runs")
    # The shared run and copy steps read the same options from their own module.
    silent.ARGS = parser.parse_known_args()[0]
    unittest_main(parser)


if __name__ == "__main__":
    main()
