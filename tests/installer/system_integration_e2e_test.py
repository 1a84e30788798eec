#!/usr/bin/env python3
"""The built installer under Wine, checked from outside as an administrator would: the uninstall entry in the
32-bit registry view (read with Wine's own reg.exe), every shortcut read back with lnkinfo, the Run value and the
started main program read from the process list, and the product's own uninstaller run through the command the
entry records, after which the prefix must be as it was before the install."""

import argparse
import getpass
import os
import re
import shutil
import subprocess
import sys
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from folders import folder_tree  # noqa: E402
from world import WineWorld  # noqa: E402
from wizard_driver import wine_processes  # noqa: E402
from lifetime import unittest_main  # noqa: E402

ARGS = None
NAME = "塔沃拉软件助手"
UNINSTALL_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
RUN_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"


def parse_reg_export(data):
    """{key: [(name, value), ...]} of a reg.exe export (UTF-16 with BOM), values in file order: texts as str,
    DWORDs as int."""
    keys = {}
    current = None
    for line in data.decode("utf-16").splitlines():
        if line.startswith("[") and line.endswith("]"):
            current = keys.setdefault(line[1:-1], [])
        elif current is not None:
            unescape = lambda s: re.sub(r"\\(.)", r"\1", s)  # noqa: E731
            m = re.match(r'^"((?:[^"\\]|\\.)*)"="((?:[^"\\]|\\.)*)"$', line)
            if m:
                current.append((unescape(m.group(1)), unescape(m.group(2))))
            m = re.match(r'^"((?:[^"\\]|\\.)*)"=dword:([0-9a-fA-F]{8})$', line)
            if m:
                current.append((unescape(m.group(1)), int(m.group(2), 16)))
    return keys


def lnk_fields(path):
    """The fields lnkinfo prints for a shortcut, by their label."""
    out = subprocess.run(["lnkinfo", path], capture_output=True, check=True).stdout.decode("utf-8", "replace")
    fields = {}
    for line in out.splitlines():
        if ":" in line:
            label, _, value = line.partition(":")
            fields.setdefault(label.strip(), value.strip())
    return fields


class SystemIntegration(WineWorld):
    WORK_PREFIX = "tvl-sysint-"

    @classmethod
    def programs(cls):
        return {"TvlInstall.exe": ARGS.exe}

    @classmethod
    def prepare_world(cls):
        cls.exe_folder = cls.inst

    def setUp(self):
        self.env.set_version("win7")
        self.use_d_drive()

    def tearDown(self):
        self.end_main_program()
        self.env.kill_wine()
        # Registrations of one case must not leak into the next.
        for key in (UNINSTALL_KEY + "\\" + NAME,):
            self.env.run(["wine", "reg", "delete", key, "/f", "/reg:32"], timeout=60)
        self.env.run(["wine", "reg", "delete", RUN_KEY, "/v", NAME, "/f", "/reg:32"], timeout=60)
        self.remove_shortcuts()

    # -- helpers ------------------------------------------------------------
    def remove_shortcuts(self):
        for path in self.shortcut_paths().values():
            if os.path.isfile(path):
                os.remove(path)
        group = os.path.dirname(self.shortcut_paths()["program"])
        if os.path.isdir(group):
            os.rmdir(group)

    def use_d_drive(self):
        self.drive = self.env.use_fresh_d(self.work)
        self.install_dir = os.path.join(self.drive, "tarvola")
        self.install_dir_windows = "D:\\tarvola"

    def user_folder(self):
        users = os.path.join(self.env.c_drive(), "users")
        return os.path.join(users, getpass.getuser())

    def shortcut_paths(self):
        user = self.user_folder()
        programs = os.path.join(user, "AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs", NAME)
        return {
            "program": os.path.join(programs, NAME + ".lnk"),
            "uninstall": os.path.join(programs, "卸载" + NAME + ".lnk"),
            "folder": os.path.join(self.install_dir, NAME + ".lnk"),
            "desktop": os.path.join(user, "Desktop", NAME + ".lnk"),
            "quick": os.path.join(self.quick_launch_folder(), NAME + ".lnk"),
        }

    def quick_launch_folder(self):
        return os.path.join(self.env.c_drive(), "Documents and Settings", getpass.getuser(), "Application Data",
                            "Microsoft", "Internet Explorer", "Quick Launch")

    def run_installer(self, *args, cwd=None):
        return self.run_to_end("wine", self.installer_path("TvlInstall.exe"), *args, cwd=cwd)

    def c_drive_files(self):
        """Drive C's files, less what WinINet keeps on the report's behalf (its cache, cookies and history are the
        system's, and it writes them when it likes)."""
        system_owned = ("/inetcache/", "/inetcookies/", "/temporary internet files/", "/history/", "/cookies/")
        return {path for path in folder_tree(self.env.c_drive())
                if not any(part in "/" + path.lower() for part in system_owned)}

    def export(self, key):
        target = "C:\\export.reg"
        host = os.path.join(self.env.c_drive(), "export.reg")
        result = self.env.run(["wine", "reg", "export", key, target, "/reg:32", "/y"], timeout=60)
        if result.returncode != 0 or not os.path.exists(host):
            return {}
        with open(host, "rb") as f:
            data = f.read()
        os.remove(host)
        return parse_reg_export(data)

    def uninstall_values(self):
        return self.export(UNINSTALL_KEY).get(
            "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + NAME)

    def run_value(self):
        values = dict(self.export(RUN_KEY).get("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", []))
        return values.get(NAME)

    def main_program_command_lines(self):
        # Only this world's live processes: a main program ended by an earlier case may linger as a zombie until
        # Wine reaps it, and other worlds or commands on the machine may name the program too.
        lines = []
        for pid in wine_processes(self.env, "TvlSoftMain.exe"):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    lines.append(f.read().rstrip(b"\0").replace(b"\0", b" ").decode("utf-8", "replace"))
            except OSError:
                pass
        return lines

    def wait_for_main_program(self, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            lines = self.main_program_command_lines()
            if lines:
                return lines
            time.sleep(0.3)
        return []

    def end_main_program(self):
        self.env.run(["wine", "taskkill", "/f", "/im", "TvlSoftMain.exe"], timeout=60)

    # -- cases ----------------------------------------------------------------
    def test_silent_install_registers_the_product(self):
        self.assertEqual(self.run_installer("/s"), 0)
        d = self.install_dir_windows
        values = self.uninstall_values()
        self.assertIsNotNone(values, "no uninstall entry in the 32-bit view")
        # Wine's reg.exe lists a key's values sorted by name, so only the set of names can be checked here.
        self.assertEqual(sorted(name for name, _ in values),
                         sorted(["DisplayName", "DisplayIcon", "DisplayVersion", "Publisher", "UninstallString",
                          "URLInfoAbout", "InstallLocation", "ProgramPath",
                          "QuietUninstallString", "EstimatedSize", "NoModify", "NoRepair"]))
        data = dict(values)
        self.assertEqual(data["DisplayName"], NAME)
        self.assertEqual(data["DisplayIcon"], d + "\\TvlSoftMain.exe")
        self.assertEqual(data["DisplayVersion"], "2.8")
        self.assertEqual(data["Publisher"], "塔沃拉软件")
        self.assertEqual(data["UninstallString"], '"' + d + '\\TvlUninstall.exe"')
        self.assertRegex(data["URLInfoAbout"], r"^https?://")
        self.assertEqual(data["InstallLocation"], d + "\\")
        self.assertEqual(data["ProgramPath"], d + "\\TvlSoftMain.exe")
        self.assertEqual(data["QuietUninstallString"], '"' + d + '\\TvlUninstall.exe" /s')
        # The carried archive's files, unpacked, in kilobytes rounded up, as its own directory gives them.
        with zipfile.ZipFile(ARGS.payload) as payload:
            payload_bytes = sum(entry.file_size for entry in payload.infolist() if not entry.is_dir())
        self.assertEqual(data["EstimatedSize"], (payload_bytes + 1023) // 1024)
        self.assertEqual((data["NoModify"], data["NoRepair"]), (1, 1))
        self.assertIsNone(self.run_value(), "no Run value without [run][boot]")
        self.assertEqual(self.main_program_command_lines(), [], "nothing started without [run]")

        links = self.shortcut_paths()
        expected = {
            "program": (d + "\\TvlSoftMain.exe", None, None),
            "uninstall": (d + "\\TvlUninstall.exe", None, None),
            "folder": (d + "\\TvlSoftMain.exe", NAME, None),
            "desktop": (d + "\\TvlSoftMain.exe", NAME, "command[desktop]"),
        }
        for which, (target, description, arguments) in expected.items():
            with self.subTest(shortcut=which):
                self.assertTrue(os.path.exists(links[which]), links[which])
                fields = lnk_fields(links[which])
                text = "\n".join(f"{k}: {v}" for k, v in fields.items())
                self.assertIn(target, text)
                self.assertEqual(fields.get("Description"), description, text)
                self.assertEqual(fields.get("Command line arguments"), arguments, text)
        self.assertFalse(os.path.exists(self.quick_launch_folder()), "Windows 7 has no classic Quick Launch folder")

    def test_on_windows_10_the_pin_after_the_folder_shortcut_holds_nothing_up(self):
        # There the install-folder shortcut is pinned to the taskbar once saved, on the thread that saved it, and the
        # install waits for that thread. Wine's shell knows no such verb: the failed pin must show no error box
        # (which nobody would close) and let the install end as it does elsewhere.
        self.env.set_version("win10")
        self.assertEqual(self.run_installer("/s"), 0)
        for which in ("program", "uninstall", "folder", "desktop"):
            self.assertTrue(os.path.isfile(self.shortcut_paths()[which]), which)

    def test_quick_launch_shortcut_only_where_the_classic_folder_exists(self):
        self.env.set_version("winxp")
        os.makedirs(self.quick_launch_folder())
        try:
            self.assertEqual(self.run_installer("/s"), 0)
            quick = self.shortcut_paths()["quick"]
            self.assertTrue(os.path.exists(quick))
            fields = lnk_fields(quick)
            self.assertEqual(fields.get("Command line arguments"), "Command://TaskBar")
            self.assertEqual(fields.get("Description"), NAME)
        finally:
            shutil.rmtree(os.path.join(self.env.c_drive(), "Documents and Settings"), ignore_errors=True)

    def test_run_switches_start_the_main_program(self):
        rows = [
            ("[Command][s][run][runhide][boot]", True, "[Command][AutomaticStart]"),
            ("[Command][s][run]", False, ""),
        ]
        for argument, autorun, parameters in rows:
            with self.subTest(argument):
                self.assertEqual(self.run_installer(argument), 0)
                lines = self.wait_for_main_program()
                self.assertEqual(len(lines), 1, lines)
                started = lines[0]
                self.assertTrue(started.endswith("TvlSoftMain.exe" + (" " + parameters if parameters else "")),
                                started)
                expected_run = ('"' + self.install_dir_windows + '\\TvlSoftRun.exe" "[Command][Boot]"'
                                if autorun else None)
                self.assertEqual(self.run_value(), expected_run)
                self.end_main_program()
                self.env.run(["wine", "reg", "delete", RUN_KEY, "/v", NAME, "/f", "/reg:32"], timeout=60)

    def test_autorun_program_hands_its_argument_to_the_main_program(self):
        self.assertEqual(self.run_installer("/s"), 0)
        self.env.popen(["wine", self.install_dir_windows + "\\TvlSoftRun.exe", "[Command][Boot]"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        lines = self.wait_for_main_program()
        self.assertEqual(len(lines), 1, lines)
        self.assertTrue(lines[0].endswith("TvlSoftMain.exe [Command][Boot]"), lines[0])

    def test_uninstall_through_the_registered_command_leaves_the_prefix_as_it_was(self):
        # Without d: the product goes under Program Files, whose name has a blank.
        self.env.remove_drive("d")
        self.env.kill_wine()
        # The registered silent command goes into a batch file verbatim, as a deployment tool would hand it on.
        batch = os.path.join(self.env.c_drive(), "uninstall.bat")
        with open(batch, "w") as f:
            f.write("@echo off\r\n")
        before_files = self.c_drive_files()
        before_registry = self.export("HKLM\\Software")
        self.assertEqual(self.run_installer("/s"), 0)
        values = self.uninstall_values()
        self.assertIsNotNone(values)
        command = dict(values)["UninstallString"]
        quiet = dict(values)["QuietUninstallString"]
        self.assertIn(" ", command)
        self.assertTrue(command.startswith('"') and command.endswith('\\TvlUninstall.exe"'), command)
        folder = self.env.host_path(command.strip('"').rsplit("\\", 1)[0])
        self.assertTrue(os.path.isdir(folder))

        with open(batch, "wb") as f:
            f.write(b"@echo off\r\n" + quiet.encode("gbk") + b"\r\nexit /b %errorlevel%\r\n")
        result = self.env.run(["wine", "cmd", "/c", "C:\\uninstall.bat"], timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr[-2000:])
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and (os.path.exists(folder) or
                                                self.c_drive_files() - before_files):
            time.sleep(0.5)
        self.env.wait_wineserver(60)
        self.assertFalse(os.path.exists(folder))
        after_files = self.c_drive_files()
        self.assertEqual(after_files - before_files, set(), "left behind")
        self.assertEqual(before_files - after_files, set(), "removed outside the product")
        self.assertEqual(self.export("HKLM\\Software"), before_registry)

    def test_a_shell_folder_the_system_cannot_find_skips_its_shortcut(self):
        shell_folders = "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders]"
        self.env.import_reg([shell_folders, '"Desktop"="C:\\\\nowhere\\\\Desktop"'])
        try:
            # Run from C:\inst: a shortcut with a relative path would land there.
            self.assertEqual(self.run_installer("/s", cwd=self.exe_folder), 0)
        finally:
            self.env.import_reg([shell_folders, '"Desktop"=-'])
        self.assertEqual(os.listdir(self.exe_folder), ["TvlInstall.exe"])
        self.assertFalse(os.path.exists(os.path.join(self.env.c_drive(), "nowhere")))
        self.assertTrue(os.path.exists(self.shortcut_paths()["program"]), "the other shortcuts are still made")
        self.assertTrue(os.path.exists(self.shortcut_paths()["folder"]))

    def test_a_shortcut_that_cannot_be_saved_is_logged_and_the_others_are_made(self):
        # The shortcuts are saved side by side; whichever ends first, the log names them in this order, after the
        # entry and before the report, and a failed one changes nothing else.
        order = [("program", f"\\Programs\\{NAME}\\{NAME}.lnk"), ("uninstall", f"\\Programs\\{NAME}\\卸载{NAME}.lnk"),
                 ("folder", f"D:\\tarvola\\{NAME}.lnk"), ("desktop", f"\\Desktop\\{NAME}.lnk")]
        links = self.shortcut_paths()
        rows = [
            # A file where the start-menu group's folder goes: neither of its shortcuts can be saved.
            ("the group's folder name is a file", os.path.dirname(links["program"]), {"program", "uninstall"}),
            # A folder at the desktop shortcut's name.
            ("the desktop shortcut's name is a folder", links["desktop"], {"desktop"}),
        ]
        log_path = os.path.join(self.exe_folder, "shortcuts.log")
        for name, blocker, failing in rows:
            with self.subTest(name):
                shutil.rmtree(self.install_dir, ignore_errors=True)
                self.remove_shortcuts()
                os.makedirs(os.path.dirname(blocker), exist_ok=True)
                if blocker.endswith(".lnk"):
                    os.mkdir(blocker)
                else:
                    open(blocker, "wb").close()
                try:
                    self.assertEqual(self.run_installer("/s", "/LOG=C:\\inst\\shortcuts.log"), 0)
                    with open(log_path, encoding="utf-8") as f:
                        lines = f.read().splitlines()
                finally:
                    (os.rmdir if os.path.isdir(blocker) else os.remove)(blocker)
                log = "\n".join(lines)
                shortcut_lines = [i for i, line in enumerate(lines) if "] shortcut " in line]
                self.assertEqual(len(shortcut_lines), len(order), log)
                for i, (which, path) in zip(shortcut_lines, order):
                    result = ": failed" if which in failing else ": created"
                    self.assertTrue(lines[i].endswith(path + result), f"{which}: {lines[i]}")
                    self.assertEqual(os.path.isfile(links[which]), which not in failing, which)
                entry = next(i for i, line in enumerate(lines) if "registry: uninstall entry" in line)
                report = next(i for i, line in enumerate(lines) if line.endswith("] report started"))
                self.assertTrue(lines[entry].endswith(": all values written"), lines[entry])
                self.assertLess(entry, shortcut_lines[0], log)
                self.assertEqual(shortcut_lines, list(range(shortcut_lines[0], shortcut_lines[0] + len(order))), log)
                self.assertLess(shortcut_lines[-1], report, log)
                self.assertTrue(lines[-1].endswith("] exit code 0: installed, and the report is done"), log)
                self.assertEqual(lnk_fields(links["folder"]).get("Description"), NAME)

    def test_uninstall_keeps_what_a_person_saved_in_the_install_folder(self):
        # The person's own files, in the folder before the install and inside one of the payload's folders after.
        theirs = {"notes.txt": b"my notes", "mine/photo.jpg": b"\xff\xd8 a photo", "Config/mine.ini": b"[mine]\r\n"}
        # Without its record the uninstaller still knows the payload's own names, and only those.
        for record in ("kept", "lost"):
            with self.subTest(record=record):
                shutil.rmtree(self.install_dir, ignore_errors=True)
                os.makedirs(os.path.join(self.install_dir, "mine"))
                for name in ("notes.txt", "mine/photo.jpg"):
                    with open(os.path.join(self.install_dir, name), "wb") as f:
                        f.write(theirs[name])
                self.assertEqual(self.run_installer("/s"), 0)
                with open(os.path.join(self.install_dir, "Config", "mine.ini"), "wb") as f:
                    f.write(theirs["Config/mine.ini"])
                self.assertIn("TvlInstall.lst", os.listdir(self.install_dir))
                if record == "lost":
                    os.remove(os.path.join(self.install_dir, "TvlInstall.lst"))

                result = self.env.run(["wine", self.install_dir_windows + "\\TvlUninstall.exe", "/s"], timeout=120)
                self.assertEqual(result.returncode, 0, result.stderr[-2000:])
                # The temporary copy finishes the folder once the uninstaller has ended.
                deadline = time.monotonic() + 60
                while time.monotonic() < deadline and "TvlUninstall.exe" in os.listdir(self.install_dir):
                    time.sleep(0.5)
                self.env.wait_wineserver(60)
                self.assertEqual(folder_tree(self.install_dir), {"notes.txt", "mine/", "mine/photo.jpg", "Config/",
                                                                 "Config/mine.ini"})
                for name, data in theirs.items():
                    with open(os.path.join(self.install_dir, name), "rb") as f:
                        self.assertEqual(f.read(), data, name)
                self.assertEqual([name for name, path in self.shortcut_paths().items() if os.path.exists(path)], [])
                self.assertIsNone(self.uninstall_values())
                self.assertIsNone(self.run_value())

def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--payload", required=True)
    unittest_main(parser)


if __name__ == "__main__":
    main()
