#!/usr/bin/env python3
"""Silent installs of the built installer under Wine, checked as an administrator would: the files in the
install folder (compared with the payload read by Python's own ZIP reader), LoginConfig.ini, the exit code and
that the process ends by itself. The statistics and promotion services are not running: the install must
still succeed and the process still end.

The failure cases use copies of the installer whose carried archive is damaged in place: the archive is
embedded byte for byte, so a copy can be patched without rebuilding (a broken end record, or an entry name
that climbs out of the install folder, of the same length as the name it replaces). Their recorded checksum is
fitted to the change, so that the unpack's own defences are what meets them."""

import argparse
import os
import shutil
import subprocess
import sys
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from fake_services import BuildSettings, FakeServices, decipher_hex, unpack_packed_data  # noqa: E402
from folders import folder_tree  # noqa: E402
from world import WineWorld  # noqa: E402
from carried_resources import PAYLOAD, with_checksum_recorded  # noqa: E402
from lifetime import unittest_main  # noqa: E402

ARGS = None
ESCAPING_NAME = b"../escaped1.ini"


def payload_bytes():
    with open(ARGS.payload, "rb") as f:
        return f.read()


def patched_installer(folder, name, old, new):
    """A copy of the installer in folder whose embedded archive has old replaced by new (same length), with its
    recorded checksum fitted to the change: the archive reaches the unpack, as one built so would."""
    assert len(old) == len(new)
    with open(ARGS.exe, "rb") as f:
        exe = f.read()
    payload = payload_bytes()
    at = exe.find(payload)
    assert at >= 0, "the installer does not carry the payload byte for byte"
    patched = payload.replace(old, new)
    assert patched != payload, f"{old!r} not found in the payload"
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(with_checksum_recorded(exe[:at] + patched + exe[at + len(payload):], PAYLOAD))
    return path


class SilentInstall(WineWorld):
    WORK_PREFIX = "tvl-silent-"

    @classmethod
    def prepare_world(cls):
        cls.exe_folder = cls.inst
        cls.archive = zipfile.ZipFile(ARGS.payload)

    def setUp(self):
        # A fresh d: for each case, and no other drive than c: the default install folder is then D:\tarvola.
        self.fresh_d()

    def copy_installer(self, name):
        path = os.path.join(self.exe_folder, name)
        shutil.copyfile(ARGS.exe, path)
        return path

    def run_installer(self, path, *args):
        """Runs an installer copy inside c:\\inst and returns its exit code and how long it took."""
        start = time.monotonic()
        code = self.run_to_end("wine", self.installer_path(os.path.basename(path)), *args)
        return code, time.monotonic() - start

    def assert_payload_installed(self):
        for info in self.archive.infolist():
            target = os.path.join(self.install_dir, *info.filename.rstrip("/").split("/"))
            with self.subTest(entry=info.filename):
                if info.is_dir():
                    self.assertTrue(os.path.isdir(target))
                else:
                    with open(target, "rb") as f:
                        self.assertEqual(f.read(), self.archive.read(info), "differs from the payload")
                    self.assertTrue(os.access(target, os.W_OK) and os.stat(target).st_mode & 0o200,
                                    "left read-only")
        self.assertEqual(os.listdir(self.drive), ["tarvola"], "nothing beside the install folder")

    def login_config_lines(self):
        with open(os.path.join(self.install_dir, "LoginConfig.ini"), "rb") as f:
            return [line for line in f.read().decode("gbk").splitlines() if line]

    def test_tags_from_the_file_name_reach_login_config(self):
        code, seconds = self.run_installer(self.copy_installer("TvlInstall_ABC_bid_12_p_34.exe"), "/s")
        self.assertEqual(code, 0)
        self.assert_payload_installed()
        self.assertEqual(self.login_config_lines(), ["[SignIn]", "BID=12", "AID=abc", "PID=34"])
        print(f"silent install ended by itself after {seconds:.1f} s", file=sys.stderr)

    def test_over_a_read_only_main_program_without_tags(self):
        os.makedirs(self.install_dir)
        main = os.path.join(self.install_dir, "TvlSoftMain.exe")
        with open(main, "wb") as f:
            f.write(b"an older main program")
        os.chmod(main, 0o444)  # what Wine shows as the read-only attribute
        code, _ = self.run_installer(self.copy_installer("TvlInstall.exe"), "[Command][s]")
        self.assertEqual(code, 0)
        self.assert_payload_installed()
        self.assertFalse(os.path.exists(os.path.join(self.install_dir, "LoginConfig.ini")),
                         "no tags, no LoginConfig.ini")

    def test_a_running_main_program_is_ended_and_replaced(self):
        os.makedirs(self.install_dir)
        shutil.copyfile(ARGS.linger, os.path.join(self.install_dir, "TvlSoftMain.exe"))
        ready = os.path.join(self.drive, "ready")
        running = self.env.popen(["wine", "D:\\tarvola\\TvlSoftMain.exe", "200", "D:\\ready"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            self.wait_for_file(ready)
            os.remove(ready)
            code, _ = self.run_installer(self.copy_installer("TvlInstall_shop.exe"), "/s")
            self.assertEqual(code, 0)
            self.assertEqual(self.env.stop_process(running, 30), 0, "ended by the installer with exit code 0")
        finally:
            self.env.stop_process(running, 0.1)
        self.assert_payload_installed()

    def test_reports_reach_the_services(self):
        settings = BuildSettings.from_cache(ARGS.build)
        with FakeServices.from_build(ARGS.build) as fake:
            for answer, marker_expected in (("Error", True), ("OK", False)):
                with self.subTest(answer=answer):
                    shutil.rmtree(self.install_dir, ignore_errors=True)
                    fake.clear()
                    fake.answer = answer
                    code, _ = self.run_installer(self.copy_installer("TvlInstall_ABC_bid_12_p_34.exe"), "/s")
                    self.assertEqual(code, 0)
                    self.assert_payload_installed_with_markers()

                    stat = fake.wait_for(lambda r: r.service == "statistics", timeout=5)
                    promo = fake.wait_for(lambda r: r.service == "promotion", timeout=5)
                    self.assertIsNotNone(stat, "no statistics request arrived")
                    self.assertIsNotNone(promo, "no promotion request arrived")
                    self.assertEqual((stat.method, stat.path), ("POST", "/TvlApi/Stat/Statistics.php"))
                    self.assertEqual(stat.headers("Referer"), [settings.referer])
                    self.assertEqual([name for name, _ in stat.form], ["data", "token"])
                    self.assertRegex(dict(stat.form)["token"], r"^[A-Za-z1-9]{32}$")
                    self.assertIsNone(stat.decode_error)
                    fields = dict(stat.document_fields)
                    self.assertEqual(fields["Type"], b"Install")
                    self.assertEqual(fields["Prname"], b"abc")
                    self.assertEqual(fields["Version"], b"2.8")
                    self.assertRegex(fields["Screensize"], rb"^[1-9][0-9]*:[1-9][0-9]*$")
                    self.assertTrue(fields["Mac"] and fields["Os"])

                    self.assertEqual((promo.method, promo.path), ("GET", "/post.asp"))
                    self.assertIsNone(promo.decode_error)
                    query = promo.query_fields
                    self.assertEqual([name for name, _ in query],
                                     ["memID", "proID", "tuiguangType", "macAddress", "ipAddress", "clientResolution"])
                    values = dict(query)
                    self.assertEqual((values["memID"], values["proID"], values["tuiguangType"]), ("abc", "2054", "1"))
                    self.assertEqual(values["macAddress"].encode("latin-1"), fields["Mac"])
                    self.assertEqual(values["clientResolution"].encode("latin-1"), fields["Screensize"].replace(b":", b"*"))

                    marker = os.path.join(self.install_dir, "TvlIs.ini")
                    self.assertEqual(os.path.exists(marker), marker_expected)
                    if marker_expected:
                        with open(marker, "rb") as f:
                            self.assertEqual(unpack_packed_data(f.read()), b"Success")
                    with open(os.path.join(self.install_dir, "Promotion.ini"), "rb") as f:
                        self.assertEqual(decipher_hex(f.read(), settings.hex_key), b"<PID>abc</>")

    def assert_payload_installed_with_markers(self):
        """The payload as carried, plus only the files the installer itself writes there."""
        expected = {info.filename for info in self.archive.infolist()}
        extra = folder_tree(self.install_dir) - expected
        # The installer's own files, and the install-folder shortcut a quick-launch install makes there.
        self.assertLessEqual(extra, {"TvlInstall.lst", "LoginConfig.ini", "TvlIs.ini", "Promotion.ini", "塔沃拉软件助手.lnk"})
        self.assertEqual(folder_tree(self.install_dir) & expected, expected)

    def test_damaged_payload_fails_with_exit_code_two(self):
        rows = [
            ("broken end record", b"PK\x05\x06", b"PK\x00\x00"),
            ("entry outside the install folder", b"Config/main.ini", ESCAPING_NAME),
        ]
        for name, old, new in rows:
            with self.subTest(name):
                shutil.rmtree(self.install_dir, ignore_errors=True)
                exe = patched_installer(self.exe_folder, "TvlInstall_bad.exe", old, new)
                code, _ = self.run_installer(exe, "/s")
                self.assertEqual(code, 2, "a damaged installer has its own exit code")
                self.assertEqual(folder_tree(self.drive), set(), "nothing written, not even the install folder")
                self.assertFalse(os.path.exists(os.path.join(self.env.c_drive(), "escaped1.ini")))

    def wait_for_file(self, path, timeout=60):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if os.path.exists(path):
                return
            time.sleep(0.2)
        self.fail(f"{path} did not appear: the program did not start")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--payload", required=True)
    parser.add_argument("--linger", required=True)
    parser.add_argument("--build", required=True, help="the build folder, for its report settings")
    unittest_main(parser)


if __name__ == "__main__":
    main()
