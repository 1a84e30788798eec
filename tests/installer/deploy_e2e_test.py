#!/usr/bin/env python3
"""What a deployment script sees of the built installer under Wine: /D= chooses the install folder of a silent
install, /LOG= leaves a UTF-8 account of the run, and the exit code says which kind of failure happened. One
prefix for all cases; each case has its own d: folder.

The full-drive case maps d: to a tmpfs smaller than the payload. That needs a private mount namespace, which the test makes for
itself when it runs as root (as the CI does); elsewhere that one case is skipped and says so."""

import argparse
import ctypes
import os
import shutil
import subprocess
import sys
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from carried_resources import PAYLOAD, with_checksum_recorded  # noqa: E402
from fake_services import BuildSettings, FakeServices  # noqa: E402
from folders import folder_tree  # noqa: E402
from report_hosts import route_build_report_hosts  # noqa: E402
from world import WineWorld  # noqa: E402

ARGS = None
CLONE_NEWNS = 0x00020000
PRIVATE_MOUNTS = None  # why the full-drive case cannot run, or None when it can


def make_private_mount_namespace():
    """Gives this process (and the Wine it starts) its own mounts, so a tmpfs made here is seen by nobody else."""
    if os.geteuid() != 0:
        return "not running as root"
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(CLONE_NEWNS) != 0:
        return f"unshare failed: {os.strerror(ctypes.get_errno())}"
    result = subprocess.run(["mount", "--make-rprivate", "/"], capture_output=True, text=True)
    if result.returncode != 0:
        return f"mount --make-rprivate failed: {result.stderr.strip()}"
    return None


def read_log(path):
    with open(path, "rb") as f:
        data = f.read()
    return data.decode("utf-8")  # fails the test on anything but UTF-8


class Deploy(WineWorld):
    WORK_PREFIX = "tvl-deploy-"

    @classmethod
    def programs(cls):
        return {"TvlInstall_abc.exe": ARGS.exe}

    @classmethod
    def prepare_world(cls):
        cls.log_folder = os.path.join(cls.env.c_drive(), "my logs")
        os.makedirs(cls.log_folder)
        cls.archive = zipfile.ZipFile(ARGS.payload)
        cls.exe_folder = cls.inst
        cls.exe = os.path.join(cls.inst, "TvlInstall_abc.exe")

    def setUp(self):
        self.fresh_d()

    def run_installer(self, *args, exe=None):
        """Runs an installer copy inside c:\\inst and returns its exit code."""
        return self.run_to_end("wine", self.installer_path(os.path.basename(exe or self.exe)), *args)

    def assert_payload_in(self, folder):
        expected = {info.filename for info in self.archive.infolist()}
        found = folder_tree(folder)
        self.assertEqual(found & expected, expected, "the whole payload")
        self.assertLessEqual(found - expected, {"TvlInstall.lst", "LoginConfig.ini", "TvlIs.ini", "Promotion.ini",
                                                "塔沃拉软件助手.lnk"})
        main = self.archive.read("TvlSoftMain.exe")
        with open(os.path.join(folder, "TvlSoftMain.exe"), "rb") as f:
            self.assertEqual(f.read(), main)

    def assert_log_lines(self, log, *fragments):
        lines = log.splitlines()
        for fragment in fragments:
            self.assertTrue(any(fragment in line for line in lines), f"no log line with {fragment!r}:\n{log}")

    def test_folder_and_log_given_after_the_run_mode(self):
        settings = BuildSettings.from_cache(ARGS.build)
        rows = [
            # The plain form; the report services answer.
            ("/s", ["/s", "/D=D:\\apps\\tarvola", "/LOG=C:\\my logs\\ok.log"], "apps/tarvola", "ok.log", True),
            # Markers as the first argument; the folder as the rest of the line, blanks and all (Wine passes the
            # two words unquoted); the services down.
            ("markers", ["[Command][s]", "/LOG=C:\\my logs\\markers.log", "/D=D:\\my", "apps\\tarvola"],
             "my apps/tarvola", "markers.log", False),
        ]
        for name, args, folder, log_name, services in rows:
            with self.subTest(name):
                shutil.rmtree(self.drive)
                os.makedirs(self.drive)
                if services:
                    with FakeServices.from_build(ARGS.build) as fake:
                        code = self.run_installer(*args)
                        stat = fake.wait_for(lambda r: r.service == "statistics", timeout=5)
                    self.assertIsNotNone(stat, "the report reached the service")
                    secrets = [value for _, value in stat.form] + [settings.stat_key, settings.hex_key]
                else:
                    code = self.run_installer(*args)
                    secrets = [settings.stat_key, settings.hex_key]
                self.assertEqual(code, 0)
                install_dir = os.path.join(self.drive, *folder.split("/"))
                self.assert_payload_in(install_dir)
                self.assertEqual(os.listdir(self.drive), [folder.split("/")[0]], "nothing else on d:")
                log = read_log(os.path.join(self.log_folder, log_name))
                windows_folder = "D:\\" + folder.replace("/", "\\")
                self.assert_log_lines(
                    log, "options: silent yes", "tags BID [], AID [abc], PID []",
                    f"install folder {windows_folder}: given with /D=",
                    f"unpack: {sum(1 for i in self.archive.infolist() if not i.is_dir())} files written",
                    "registry: uninstall entry", "shortcut ", "LoginConfig.ini: 1 of 1 tags written",
                    # Without the fake the answer is whatever the configured port gives; the line is there either way.
                    "report POST /TvlApi/Stat/Statistics.php: " + ("HTTP 200" if services else ""),
                    "report GET /post.asp: " + ("HTTP 200" if services else ""),
                    "installed, and the report is done", "exit code 0")
                self.assertIn("ms)", log, "steps carry their time")
                for secret in secrets:
                    self.assertNotIn(secret, log, "no report body or key in the log")
                self.assertNotIn("key=", log, "no report query in the log")

    def test_each_failure_has_its_exit_code_and_reason(self):
        rows = [
            ("drive root", ["/D=D:\\"], None, 1, "the folder given with /D= is refused: a drive's root"),
            ("relative folder", ["/D=apps"], None, 1, "the folder given with /D= is refused: not a full path"),
            ("damaged archive", ["/D=D:\\apps\\tarvola"], self.damaged_installer, 2,
             "install failed: the installer's archive is damaged"),
        ]
        for name, args, installer, expected, reason in rows:
            with self.subTest(name):
                shutil.rmtree(self.drive)
                os.makedirs(self.drive)
                log_path = os.path.join(self.log_folder, "failed.log")
                exe = installer() if installer else None
                # /D= without quotes takes the rest of the line, so it comes last.
                code = self.run_installer("/s", "/LOG=C:\\my logs\\failed.log", *args, exe=exe)
                self.assertEqual(code, expected)
                self.assertEqual(folder_tree(self.drive), set(), "nothing written")
                log = read_log(log_path)
                self.assert_log_lines(log, reason, f"exit code {expected}")
                self.assertNotIn("exit code 0", log)

    def damaged_installer(self):
        """A copy whose carried archive has a broken end record: it is embedded byte for byte. Its recorded
        checksum is fitted to the change, so the unpack is what finds the damage."""
        with open(ARGS.exe, "rb") as f:
            exe = f.read()
        with open(ARGS.payload, "rb") as f:
            payload = f.read()
        at = exe.find(payload)
        self.assertGreaterEqual(at, 0, "the installer carries the payload byte for byte")
        patched = payload.replace(b"PK\x05\x06", b"PK\x00\x00")
        path = os.path.join(self.exe_folder, "TvlInstall_damaged.exe")
        with open(path, "wb") as f:
            f.write(with_checksum_recorded(exe[:at] + patched + exe[at + len(payload):], PAYLOAD))
        return path

    def test_a_full_drive_has_its_own_exit_code(self):
        if PRIVATE_MOUNTS:
            self.skipTest(f"no private mount namespace for a small drive: {PRIVATE_MOUNTS}")
        # Smaller than the payload unpacked, so the unpack refuses before writing a file.
        unpacked = sum(info.file_size for info in self.archive.infolist())
        self.assertGreater(unpacked, 256 * 1024)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=128k", "tmpfs", self.drive], check=True)
        try:
            code = self.run_installer("/s", "/LOG=C:\\my logs\\full.log", "/D=D:\\apps\\tarvola")
            self.assertEqual(code, 3)
            self.assertEqual(folder_tree(self.drive), set(), "nothing written")
            log = read_log(os.path.join(self.log_folder, "full.log"))
            self.assert_log_lines(log, "install failed: not enough free space", "exit code 3")
        finally:
            self.env.kill_wine()
            subprocess.run(["umount", self.drive], check=False)

    def test_the_log_empties_only_a_plain_file_of_its_own(self):
        """A log path that is a second name of another file leaves that file alone; the install goes on."""
        precious = os.path.join(self.work, "precious.txt")
        with open(precious, "w") as f:
            f.write("keep me")
        link = os.path.join(self.log_folder, "linked.log")
        if os.path.exists(link):
            os.remove(link)
        os.link(precious, link)
        stale = os.path.join(self.log_folder, "stale.log")
        with open(stale, "w") as f:
            f.write("an earlier run's log that is much longer than the new one will ever be\n" * 200)
        def unchanged():
            with open(precious) as f:
                self.assertEqual(f.read(), "keep me")
        for log_arg, check in (("linked.log", unchanged),
                               ("stale.log", lambda: self.assertNotIn("earlier run", read_log(stale)))):
            with self.subTest(log_arg):
                code = self.run_installer("/s", f"/LOG=C:\\my logs\\{log_arg}", "/D=D:\\")
                self.assertEqual(code, 1)
                check()

    def test_a_signed_installer_verifies_and_installs(self):
        """Signed with a throwaway certificate made here: the signature checks out, a changed byte breaks it, and the
        signed file (its certificate table appended at the end) still finds its carried data and installs."""
        keys = os.path.join(self.work, "signer")
        os.makedirs(keys, exist_ok=True)
        cert, key = os.path.join(keys, "cert.pem"), os.path.join(keys, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                        "-days", "2", "-subj", "/CN=TvlInstall test signer",
                        "-addext", "extendedKeyUsage=codeSigning"], check=True, capture_output=True)
        signed = os.path.join(self.exe_folder, "TvlInstall_signed.exe")
        shutil.copyfile(ARGS.exe, signed)
        sign = [os.path.join(ARGS.source, "scripts", "sign"), cert, key, signed]
        # Twice: a signed file is signed anew, not given a second signature.
        for _ in range(2):
            subprocess.run(sign, check=True, capture_output=True)
        verified = subprocess.run(["osslsigncode", "verify", "-CAfile", cert, "-in", signed],
                                  capture_output=True, text=True)
        self.assertEqual(verified.returncode, 0, verified.stdout + verified.stderr)
        self.assertIn("Signature verification: ok", verified.stdout)
        self.assertIn("Number of verified signatures: 1", verified.stdout)
        self.assertNotIn("Signature Index: 1", verified.stdout, "a second signature")
        self.assertGreater(os.path.getsize(signed), os.path.getsize(ARGS.exe), "the certificate table is appended")

        with open(signed, "rb") as f:
            data = bytearray(f.read())
        with open(ARGS.payload, "rb") as f:
            at = data.find(f.read(64))
        self.assertGreaterEqual(at, 0)
        data[at + 40] ^= 0xFF
        tampered = os.path.join(self.work, "tampered.exe")
        with open(tampered, "wb") as f:
            f.write(data)
        refused = subprocess.run(["osslsigncode", "verify", "-CAfile", cert, "-in", tampered],
                                 capture_output=True, text=True)
        self.assertNotEqual(refused.returncode, 0, "a changed byte must fail verification")

        code = self.run_installer("/s", "/D=D:\\signed", exe=signed)
        self.assertEqual(code, 0)
        self.assert_payload_in(os.path.join(self.drive, "signed"))

    def test_an_installer_around_another_folder_installs_exactly_it(self):
        shutil.copyfile(ARGS.other_exe, os.path.join(self.exe_folder, "OtherSetup.exe"))
        code = self.run_installer("/s", "/D=D:\\other", exe="OtherSetup.exe")
        self.assertEqual(code, 0)
        install_dir = os.path.join(self.drive, "other")
        expected = folder_tree(ARGS.other_folder)
        # Besides the folder's own files only what the installer writes there: its record of the install and the
        # folder's shortcut (no tags, no report answer: nothing else).
        self.assertEqual(folder_tree(install_dir), expected | {"TvlInstall.lst", "塔沃拉软件助手.lnk"})
        for name in expected:
            if not name.endswith("/"):
                with open(os.path.join(ARGS.other_folder, name), "rb") as a, \
                        open(os.path.join(install_dir, name), "rb") as b:
                    self.assertEqual(a.read(), b.read(), name)


def main():
    global ARGS, PRIVATE_MOUNTS
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--payload", required=True)
    parser.add_argument("--build", required=True, help="the build folder, for its report settings")
    parser.add_argument("--source", required=True, help="the source tree, for scripts/sign")
    parser.add_argument("--other-exe", required=True, help="an installer built around --other-folder")
    parser.add_argument("--other-folder", required=True)
    ARGS, rest = parser.parse_known_args()
    PRIVATE_MOUNTS = make_private_mount_namespace()
    route_build_report_hosts(ARGS.build)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
