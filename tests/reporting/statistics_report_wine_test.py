#!/usr/bin/env python3
"""The two report workers under Wine against the loopback fakes of both
services: what the statistics and promotion services receive, the marker
files left in the install folder, the systeminfo run, and the end of the
report whatever the services do.
Usage: statistics_report_wine_test.py REPORT_PROBE FAKE_SYSTEMINFO BUILD_DIR

Runs in the enclosing harness session's Wine prefix when there is one
(TVL_WINE_SESSION=1 and WINEPREFIX set), otherwise in a fresh private prefix."""

import contextlib
import os
import re
import shutil
import subprocess
import sys
import unittest
import urllib.parse
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "harness"))
from fake_services import (BuildSettings, FakeServices, decipher_hex,  # noqa: E402
                           unpack_packed_data)
from report_hosts import route_build_report_hosts  # noqa: E402
from wine_env import MACHINE_I386, pe_machine, session_or_fresh  # noqa: E402

PROBE = FAKE_SYSTEMINFO = BUILD_DIR = None
PROBE_BOUND_S = 300
# What the stand-in systeminfo prints as the OS name, and how the report sends it.
CHINESE_OS_NAME = "Microsoft Windows 7 旗舰版"
CHINESE_OS_SENT = urllib.parse.quote(CHINESE_OS_NAME.encode("utf-8"), safe="-.")
# The probe runs as Windows XP (set for it alone), so the version table's name is not Wine's default one.
VERSION_OS_SENT = "Windows%20XP"
TOKEN = re.compile(r"[A-Za-z1-9]{32}")
REPORT_WITHIN_S = 60


def first_host_adapter_mac():
    """Wine lists the host's interfaces other than loopback in interface-index order."""
    adapters = []
    for name in os.listdir("/sys/class/net"):
        try:
            with open(f"/sys/class/net/{name}/type") as f:
                kind = int(f.read())
            with open(f"/sys/class/net/{name}/ifindex") as f:
                index = int(f.read())
            with open(f"/sys/class/net/{name}/address") as f:
                address = f.read().strip()
        except OSError:
            continue
        if kind != 772:  # ARPHRD_LOOPBACK
            adapters.append((index, address))
    return min(adapters)[1] if adapters else ""


def screen_size(env):
    out = subprocess.run(["xdpyinfo", "-display", env["DISPLAY"]], capture_output=True, text=True, timeout=30).stdout
    width, height = re.search(r"dimensions:\s+(\d+)x(\d+) pixels", out).groups()
    return int(width), int(height)



def of_run(service, aid):
    """Requests of one probe run: a run before it may still have a request under way (WinINet retries a
    request whose kept-alive connection the previous fake closed), so each run is told apart by its AID."""
    def matches(request):
        if request.service != service:
            return False
        if service == "promotion":
            return request.query_fields is not None and dict(request.query_fields).get("memID") == aid
        return request.document_fields is not None and dict(request.document_fields).get("Prname") == aid.encode("gbk")
    return matches


class StatisticsReportUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.stack = contextlib.ExitStack()
        cls.wine = cls.stack.enter_context(session_or_fresh())
        cls.settings = BuildSettings.from_cache(BUILD_DIR)
        probe_name = os.path.basename(PROBE)
        cls.wine.import_reg([f"[HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\{probe_name}]", '"Version"="winxp"'])
        cls.stack.callback(cls.wine.import_reg, [f"[-HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\{probe_name}]"])
        # The probe names C:\Windows\system32\systeminfo.exe; a 32-bit one under WOW64 gets the file in
        # SysWOW64 instead, as on Windows, so the stand-in goes where the probe's own build looks.
        system = "system32"
        if pe_machine(PROBE) == MACHINE_I386 and os.path.isdir(os.path.join(cls.wine.c_drive(), "windows", "syswow64")):
            system = "syswow64"
        cls.systeminfo = os.path.join(cls.wine.c_drive(), "windows", system, "systeminfo.exe")
        cls.expected_mac = first_host_adapter_mac()
        cls.screen = screen_size(cls.wine.env)

    @classmethod
    def tearDownClass(cls):
        cls.stack.close()

    def setUp(self):
        if not self.expected_mac:
            self.skipTest("this machine has no network adapter besides loopback, so the report has no MAC to send")
        self.install_dir = os.path.join(self.wine.c_drive(), f"tvl-report-{uuid.uuid4().hex[:8]}")
        os.makedirs(self.install_dir)
        self.addCleanup(shutil.rmtree, self.install_dir, True)
        self.facts_path = os.path.join(self.wine.c_drive(), f"tvl-systeminfo-facts-{uuid.uuid4().hex[:8]}.txt")
        self.addCleanup(lambda: os.path.exists(self.facts_path) and os.remove(self.facts_path))
        self.extra_env = {"TVL_FAKE_SYSTEMINFO_FACTS": self.wine.windows_path(self.facts_path)}

    @contextlib.contextmanager
    def stand_in_systeminfo(self):
        """The system's systeminfo replaced by the stand-in for the duration, put back whatever happens. Wine
        prefers its built-in programs in the system folder, so the probe is told to load the file itself."""
        saved = self.systeminfo + ".tvl-saved"
        shutil.copy2(self.systeminfo, saved)
        overrides = self.wine.env.get("WINEDLLOVERRIDES", "")
        try:
            shutil.copyfile(FAKE_SYSTEMINFO, self.systeminfo)
            self.extra_env["WINEDLLOVERRIDES"] = f"{overrides};systeminfo.exe=n" if overrides else "systeminfo.exe=n"
            yield
        finally:
            self.extra_env.pop("WINEDLLOVERRIDES", None)
            os.replace(saved, self.systeminfo)

    def fakes(self, stat=True):
        return FakeServices.from_settings(self.settings, stat=stat)

    def run_probe(self, aid, delay_ms=None):
        extra = dict(self.extra_env)
        if delay_ms is not None:
            extra["TVL_FAKE_SYSTEMINFO_DELAY_MS"] = str(delay_ms)
        aid_hex = aid.encode("gbk").hex() if aid else "-"
        result = self.wine.run(["wine", PROBE, "report", self.wine.windows_path(self.install_dir), aid_hex],
                               timeout=PROBE_BOUND_S, extra_env=extra)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace")[-2000:])
        out = {}
        for line in result.stdout.decode("latin-1").splitlines():
            key, sep, value = line.strip().partition("=")
            if sep:
                out[key] = value
        self.assertEqual(out["finished"], "1")
        self.assertEqual(out["done_before_start"], "0")
        # reportDone is set before the installer is told the report has finished.
        self.assertEqual(out["done_when_finished"], "1")
        self.assertLess(int(out["elapsed_ms"]), REPORT_WITHIN_S * 1000)
        self.assertEqual(out["systeminfo_files_left"], "0")
        out["mac"] = bytes.fromhex(out["mac_hex"]).decode("latin-1")
        out["os_name"] = bytes.fromhex(out["os_name_hex"]).decode("gbk")
        return out

    def marker(self, name):
        path = os.path.join(self.install_dir, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def facts(self):
        with open(self.facts_path, encoding="gbk") as f:
            return dict(line.split("=", 1) for line in f.read().splitlines() if "=" in line)

    def check_statistics(self, post, out, aid, os_sent):
        self.assertIsNone(post.decode_error, post.decode_error)
        self.assertEqual(post.method, "POST")
        self.assertEqual(post.headers("Referer"), [self.settings.referer])
        self.assertEqual([name for name, _ in post.form], ["data", "token"])
        self.assertRegex(dict(post.form)["token"], TOKEN)
        self.assertNotIn("0", dict(post.form)["token"])
        self.assertEqual(post.body, f"data={dict(post.form)['data']}&token={dict(post.form)['token']}".encode())
        width, height = self.screen
        expected = [("Mac", out["mac"]), ("Screensize", f"{width}:{height}"), ("Type", "Install"),
                    ("Prname", aid), ("Os", os_sent), ("Version", "2.8")]
        self.assertEqual(post.document_fields, [(tag, value.encode("gbk")) for tag, value in expected],
                         post.document)

    def check_promotion(self, get, out, aid):
        self.assertIsNone(get.decode_error, get.decode_error)
        self.assertEqual(get.method, "GET")
        self.assertEqual(get.path, "/post.asp")
        self.assertFalse(set(get.key) & set("+/="), get.key)
        # The request operation names the request itself as the referrer.
        self.assertEqual(get.headers("Referer"), [f"http://{self.settings.promo_host}{get.target}"])
        names = [name for name, _ in get.query_fields]
        self.assertEqual(names, ["memID", "proID", "tuiguangType", "macAddress", "ipAddress", "clientResolution"])
        fields = dict(get.query_fields)
        width, height = self.screen
        self.assertEqual((fields["memID"], fields["proID"], fields["tuiguangType"], fields["macAddress"],
                          fields["clientResolution"]), (aid, "2054", "1", out["mac"], f"{width}*{height}"))
        parts = fields["ipAddress"].split(".")
        self.assertEqual(len(parts), 4, fields["ipAddress"])
        for part in parts:
            self.assertTrue(part.isdigit() and 10 <= int(part) <= 255, fields["ipAddress"])

    def test_error_answer_with_aid_and_chinese_systeminfo(self):
        with self.fakes() as fake, self.stand_in_systeminfo():
            fake.answer = "Error"
            out = self.run_probe("abc")
            post = fake.wait_for(of_run("statistics", "abc"), timeout=5)
            get = fake.wait_for(of_run("promotion", "abc"), timeout=5)
            requests = [r for r in fake.requests if of_run(r.service, "abc")(r)]
        # WMI under Wine gives the host adapter's address in lower case.
        self.assertEqual(out["mac"].lower(), self.expected_mac.lower())
        self.assertIsNotNone(post, requests)
        self.assertIsNotNone(get, requests)
        self.assertEqual([r.service for r in requests], ["statistics", "promotion"])
        self.assertEqual(out["os_name"], CHINESE_OS_NAME)
        self.check_statistics(post, out, "abc", CHINESE_OS_SENT)
        self.check_promotion(get, out, "abc")
        self.assertEqual(unpack_packed_data(self.marker("TvlIs.ini")), b"Success")
        self.assertEqual(decipher_hex(self.marker("Promotion.ini"), self.settings.hex_key), b"<PID>abc</>")
        # Started hidden (SW_HIDE), by its full name, with its output going straight into a file.
        facts = self.facts()
        self.assertEqual(facts["show_window"], "0")
        self.assertEqual(facts["stdout_type"], "1")  # FILE_TYPE_DISK
        self.assertEqual(facts["command_line"].lower(), '"c:\\windows\\system32\\systeminfo.exe"')

    def test_ok_answer_without_aid_and_silent_systeminfo(self):
        # Wine's own systeminfo prints nothing, so the name comes from the version table.
        with self.fakes() as fake:
            fake.answer = "OK"
            out = self.run_probe("")
            post = fake.wait_for(of_run("statistics", ""), timeout=5)
            get = fake.wait_for(of_run("promotion", ""), timeout=5)
        self.assertIsNotNone(post)
        self.assertIsNotNone(get)
        self.assertEqual(out["os_name"], "")
        self.check_statistics(post, out, "", VERSION_OS_SENT)
        self.check_promotion(get, out, "")
        self.assertTrue(get.query.startswith(b"memID=&proID="), get.query)
        self.assertIsNone(self.marker("TvlIs.ini"))
        self.assertIsNone(self.marker("Promotion.ini"))
        self.assertEqual(os.listdir(self.install_dir), [])

    def test_systeminfo_too_slow_for_the_report(self):
        # Far beyond the report's four seconds of waiting, so that a busy machine cannot blur the two.
        delay_ms = 15000
        with self.fakes() as fake, self.stand_in_systeminfo():
            out = self.run_probe("x", delay_ms=delay_ms)
            post = fake.wait_for(of_run("statistics", "x"), timeout=5)
        self.assertIsNotNone(post)
        # The report stopped waiting and sent the version table's name; the worker's came later and went unused.
        self.check_statistics(post, out, "x", VERSION_OS_SENT)
        self.assertEqual(out["os_name"], CHINESE_OS_NAME)
        self.assertGreaterEqual(int(out["os_name_ready_ms"]), delay_ms)
        self.assertLess(int(out["elapsed_ms"]), delay_ms)

    def test_statistics_service_down(self):
        with self.fakes(stat=False) as fake:
            fake.answer = "Error"
            out = self.run_probe("abc")
            get = fake.wait_for(of_run("promotion", "abc"), timeout=5)
            requests = [r for r in fake.requests if of_run(r.service, "abc")(r)]
        self.assertIsNotNone(get, requests)
        self.check_promotion(get, out, "abc")
        self.assertEqual([r.service for r in requests], ["promotion"])
        self.assertIsNone(self.marker("TvlIs.ini"))
        self.assertEqual(decipher_hex(self.marker("Promotion.ini"), self.settings.hex_key), b"<PID>abc</>")


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    BUILD_DIR = os.path.abspath(sys.argv.pop(3))
    FAKE_SYSTEMINFO = os.path.abspath(sys.argv.pop(2))
    PROBE = os.path.abspath(sys.argv.pop(1))
    route_build_report_hosts(BUILD_DIR)
    unittest.main(verbosity=2)
