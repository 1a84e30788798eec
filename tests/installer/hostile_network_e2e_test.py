#!/usr/bin/env python3
"""Installs whose two report services misbehave, under Wine: refusing connections, taking a request and never
answering, trickling one byte a second, an endless body, a reset in the middle of the body, a status line that
is not one, 10 000 header lines, a redirect to another host. Whatever they do, a silent install puts the
product in place byte for byte, ends with exit code 0 within the report's bound after its files are in place,
and does not grow with what the services send; and the wizard's page keeps answering its messages while a
service stalls.

The services' address is built into the installer (loopback and the ports of the build), so each case gets a
network namespace of its own, with its own loopback for its own fakes of the services and a link whose MAC
address the reports carry, and a Wine prefix (with its own wineserver) of its own. The cases run side by side:
the table costs about one bound of wall time, not one per case. Needs root for the namespaces."""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zipfile
from typing import NamedTuple, Optional

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
import net_namespace  # noqa: E402
from fake_services import (ENDLESS, HOLD, MALFORMED, MANY_HEADERS, RESET, TRICKLE, BuildSettings,  # noqa: E402
                           FakeServices, decipher_hex, redirect_to, unpack_packed_data)
from folders import folder_tree  # noqa: E402
from net_namespace import NetNamespace  # noqa: E402
from wine_env import WineEnv, clone_prefix, keep_only_drives, wine_argv  # noqa: E402
from wizard_driver import Wizard, walk_to_finish  # noqa: E402
from lifetime import unittest_main, without_display  # noqa: E402

ARGS = None
# The report's bound (kReportPhaseMs in src/reporting/report_flow.h): from the start of the report, which comes
# right after the files, LoginConfig.ini and the registration, to its end, which ends a silent install.
REPORT_BOUND_S = 15
# What is measured here beyond the report itself: the registration after LoginConfig.ini is written (shortcuts
# through the shell), the end of the process under Wine, and the polling, all on a machine that runs every case
# at once.
MEASURE_SLACK_S = 6
# A case that has not ended after this long is stopped and fails.
RUN_LIMIT_S = 300
# Beyond the peak working set of an install whose services answer: an install that kept an endless body would
# be hundreds of megabytes beyond it by the end of the bound.
MEMORY_MARGIN_BYTES = 48 << 20
INSTALLER_NAME = "TvlInstall_ABC_bid_12_p_34.exe"
INSTALLER = "C:\\inst\\" + INSTALLER_NAME
MAIN_WINDOW_CLASS = "TvlInstallMain"
# Another host on the case's loopback, where a redirect points; nothing may ever reach it.
ELSEWHERE = "127.0.0.2"


class Case(NamedTuple):
    name: str
    stat: Optional[object]      # the statistics service's answer; None: nothing listens
    promo: Optional[object]     # the promotion service's answer; None: nothing listens
    marker: Optional[bool]      # TvlIs.ini written (the answer was exactly "Error"); None: the library's to judge
    promotion_arrives: Optional[bool]  # the promotion request reaches its service; None: not judged


CASES = [
    Case("both answer", "Error", "OK", True, True),
    Case("connections refused", None, None, False, False),
    # The worst case for the bound: each request holds out to the end of its share of the report.
    Case("request taken, never answered", HOLD, HOLD, False, True),
    # The status line trickles in. Where closing its handles does not end a blocked call (Wine), the statistics
    # request's thread is still inside the library when the promotion request is due, which is then not sent.
    Case("one byte a second", TRICKLE, TRICKLE, False, None),
    Case("endless body", ENDLESS, ENDLESS, False, True),
    Case("reset in the middle of the body", RESET, RESET, False, True),
    # Whether a broken status line or 10 000 header lines still give the body "Error" is the library's call. Wine
    # takes seconds over the 10 000 lines and may still be at it when the statistics request's share is over.
    Case("malformed status line", MALFORMED, MALFORMED, None, True),
    Case("10 000 header lines", MANY_HEADERS, MANY_HEADERS, None, None),
    Case("redirect to another host", "redirect", "redirect", False, True),
]


class CaseRun:
    """One case: its namespace, prefix, fakes and installer process, and what was seen of them."""

    def __init__(self, case, index, work, template, settings):
        self.case = case
        self.index = index
        self.root = os.path.join(work, f"case{index}")
        self.prefix = os.path.join(self.root, "prefix")
        self.drive = os.path.join(self.root, "d")
        self.install_dir = os.path.join(self.drive, "tarvola")
        self.template = template
        self.settings = settings
        self.macs = (f"02:54:56:4c:00:{index + 1:02x}", f"02:54:56:4c:80:{index + 1:02x}")
        self.namespace = None
        self.fake = None
        self.elsewhere = None
        self.env = None
        self.code = None
        self.files_at = None
        self.ended_at = None
        self.peak_rss = None
        self.error = None

    # -- set-up and tear-down
    def prepare(self):
        clone_prefix(self.template.prefix, self.prefix)
        self.env = dict(self.template.env, WINEPREFIX=self.prefix)
        keep_only_drives(self.prefix, d=self.drive)
        inst = os.path.join(self.prefix, "drive_c", "inst")
        os.makedirs(inst, exist_ok=True)
        shutil.copyfile(ARGS.exe, os.path.join(inst, INSTALLER_NAME))
        shutil.copyfile(ARGS.ping, os.path.join(inst, "window_ping.exe"))

        self.namespace = NetNamespace(*self.macs)
        self.namespace.start()
        with self.namespace.entered():
            self.fake = FakeServices.from_settings(self.settings, stat=self.case.stat is not None,
                                                   promo=self.case.promo is not None, hold_seconds=120, bind_wait=0)
            self.fake.start()
            if self.case.stat == "redirect":
                # Both report hosts may use one port (80, for host names): one listener then takes both.
                promo_port = self.settings.promo_port if self.settings.promo_port != self.settings.stat_port else None
                self.elsewhere = FakeServices(self.settings.stat_port, promo_port,
                                              hold_seconds=0, bind_wait=0, host=ELSEWHERE)
                self.elsewhere.start()
        self.fake.stat_answer = self.answer(self.case.stat, self.settings.stat_port)
        self.fake.promo_answer = self.answer(self.case.promo, self.settings.promo_port)

    @staticmethod
    def answer(answer, port):
        if answer == "redirect":
            return redirect_to(f"http://{ELSEWHERE}:{port}/elsewhere")
        return answer if answer is not None else "OK"

    def close(self):
        if self.env:
            try:
                subprocess.run(["wineserver", "-k"], env=self.env, timeout=30,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            except (subprocess.TimeoutExpired, OSError):
                pass
        for fake in (self.fake, self.elsewhere):
            if fake:
                fake.stop()
        if self.namespace:
            self.namespace.stop()

    # -- the run
    def popen(self, args, **kwargs):
        args, loader_env = wine_argv(args, self.prefix)
        env = {**self.env, **loader_env, **kwargs.pop("env", {})}
        return subprocess.Popen(self.namespace.command(args), env=env, start_new_session=True, **kwargs)

    def run_silent(self):
        """Runs the silent install, noting when LoginConfig.ini appears and when the process ends, its exit code
        and its peak resident memory."""
        login_config = os.path.join(self.install_dir, "LoginConfig.ini")
        proc = self.popen(["wine", INSTALLER, "/s"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        start = time.monotonic()
        try:
            while True:
                now = time.monotonic()
                if self.files_at is None and os.path.exists(login_config):
                    self.files_at = now
                pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
                if pid == proc.pid:
                    self.ended_at = time.monotonic()
                    proc.returncode = os.waitstatus_to_exitcode(status)
                    self.code = proc.returncode
                    self.peak_rss = usage.ru_maxrss * 1024
                    return
                if now - start > RUN_LIMIT_S:
                    return
                time.sleep(0.05)
        finally:
            if proc.returncode is None:
                try:
                    os.killpg(proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                proc.wait()


def run_case(run):
    try:
        run.prepare()
        run.run_silent()
    except BaseException as e:  # reported by the test, with the case's name
        run.error = e


@unittest.skipUnless(net_namespace.available(), "needs root for network namespaces (unshare)")
class HostileNetwork(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="tvl-hostile-")
        cls.settings = BuildSettings.from_cache(ARGS.build)
        cls.archive = zipfile.ZipFile(ARGS.payload)
        # One private display for every case: its socket is a file, which every namespace reaches (the abstract
        # one Xlib tries first is per namespace). No TCP display would be reachable from inside.
        cls.template = WineEnv(keep_z=False)
        cls.runs = [CaseRun(case, i, cls.work, cls.template, cls.settings) for i, case in enumerate(CASES)]
        cls.wizard_run = CaseRun(Case("wizard, both services stalled", HOLD, HOLD, False, True), len(CASES),
                                 cls.work, cls.template, cls.settings)
        cls.wizard_outcome = {}
        with without_display():
            try:
                cls.template.start()
                # The template's server has saved the registry and gone (start waits for it), so the copies are whole.
                threads = [threading.Thread(target=run_case, args=(run,)) for run in cls.runs]
                threads.append(threading.Thread(target=cls.drive_wizard, args=(cls.wizard_run, cls.wizard_outcome)))
                started = time.monotonic()
                for thread in threads:
                    thread.start()
                for thread in threads:
                    thread.join()
                print(f"{len(threads)} cases side by side in {time.monotonic() - started:.1f} s", file=sys.stderr)
            except BaseException:
                cls.tearDownClass()
                raise

    @classmethod
    def tearDownClass(cls):
        for run in cls.runs + [cls.wizard_run]:
            run.close()
        cls.template.stop()
        shutil.rmtree(cls.work, ignore_errors=True)

    # -- the silent table
    def assert_installed(self, run):
        """The payload byte for byte, and beside it only the installer's own files."""
        expected = {info.filename for info in self.archive.infolist()}
        tree = folder_tree(run.install_dir)
        self.assertEqual(tree & expected, expected)
        self.assertLessEqual(tree - expected, {"TvlInstall.lst", "LoginConfig.ini", "TvlIs.ini", "Promotion.ini",
                                               "塔沃拉软件助手.lnk"})
        for info in self.archive.infolist():
            if not info.is_dir():
                with open(os.path.join(run.install_dir, *info.filename.split("/")), "rb") as f:
                    self.assertEqual(f.read(), self.archive.read(info), f"{info.filename} differs from the payload")
        with open(os.path.join(run.install_dir, "LoginConfig.ini"), "rb") as f:
            lines = [line for line in f.read().decode("gbk").splitlines() if line]
        self.assertEqual(lines, ["[SignIn]", "BID=12", "AID=abc", "PID=34"])
        with open(os.path.join(run.install_dir, "Promotion.ini"), "rb") as f:
            self.assertEqual(decipher_hex(f.read(), self.settings.hex_key), b"<PID>abc</>")

    def test_silent_install_ends_within_the_bound_whatever_the_services_do(self):
        baseline = self.runs[0]
        self.assertIsNone(baseline.error)
        self.assertIsNotNone(baseline.peak_rss, "the install with answering services did not end")
        for run in self.runs:
            case = run.case
            with self.subTest(case.name):
                if run.error:
                    raise run.error
                self.assertIsNotNone(run.ended_at, f"the installer did not end within {RUN_LIMIT_S} s")
                self.assertEqual(run.code, 0)
                self.assertIsNotNone(run.files_at, "LoginConfig.ini never appeared")
                after_files = run.ended_at - run.files_at
                marker = os.path.join(run.install_dir, "TvlIs.ini")
                print(f"{case.name}: ended {after_files:.1f} s after its files, peak {run.peak_rss >> 20} MiB, "
                      f"TvlIs.ini {'written' if os.path.exists(marker) else 'not written'}, "
                      f"{len(run.fake.of('promotion'))} promotion request(s)", file=sys.stderr)
                self.assertLess(after_files, REPORT_BOUND_S + MEASURE_SLACK_S)
                self.assert_installed(run)
                if case.marker is not None:
                    self.assertEqual(os.path.exists(marker), case.marker)
                if os.path.exists(marker):
                    with open(marker, "rb") as f:
                        self.assertEqual(unpack_packed_data(f.read()), b"Success")
                self.assertLess(run.peak_rss, baseline.peak_rss + MEMORY_MARGIN_BYTES)

                # The services were really asked: the case is about what they answered.
                stat = run.fake.of("statistics")
                promo = run.fake.of("promotion")
                if case.stat is not None:
                    self.assertEqual(len(stat), 1, "one statistics request")
                    self.assertIsNone(stat[0].decode_error)
                    self.assertIn(dict(stat[0].document_fields)["Mac"].decode().lower(), run.macs)
                if case.promotion_arrives is not None:
                    self.assertEqual(len(promo), 1 if case.promotion_arrives else 0)
                if run.elsewhere:
                    self.assertEqual(run.elsewhere.requests, [], "a redirect was followed to another host")

    # -- the wizard
    @staticmethod
    def start_wizard(env):
        """The wizard on its page. In this freshly cloned prefix inside a network namespace, Wine once (in five
        runs) could not make the first window of its first program and the installer ended with 4 ("the window
        could not be made"), which installer_exits_e2e_test covers; the page's answers are this test's subject, so
        such a start is made again, once, and said."""
        try:
            return Wizard.start(env, INSTALLER)
        except AssertionError as e:
            if "(exit code 4)" not in str(e):
                raise
            print(f"the wizard's first start found no window to make ({e}); starting it again", file=sys.stderr)
            return Wizard.start(env, INSTALLER)

    @classmethod
    def drive_wizard(cls, run, outcome):
        """The wizard installs while both services take requests and never answer; then, while the statistics
        request is held, WM_NULL is sent to the page with a 1 s time-out; then the page is closed."""
        try:
            run.prepare()
            env = WineEnv()
            env.prefix, env.env = run.prefix, run.env
            env.popen = run.popen
            wizard = cls.start_wizard(env)
            try:
                walk_to_finish(wizard)
                outcome["stat_arrived"] = run.fake.wait_for(lambda r: r.service == "statistics", timeout=30)
                ping_argv, loader_env = wine_argv(["wine", "C:\\inst\\window_ping.exe", MAIN_WINDOW_CLASS,
                                                   "6", "300", "1000"], run.prefix)
                ping = subprocess.run(run.namespace.command(ping_argv), env={**run.env, **loader_env},
                                      capture_output=True, timeout=120)
                outcome["pinged_at"] = time.monotonic()
                outcome["ping"] = ping.stdout.decode(errors="replace")
                outcome["promotion_before_pings_ended"] = bool(run.fake.of("promotion"))
                wizard.click(wizard.page.close_button)
                closed = time.monotonic()
                outcome["code"] = wizard.wait_ended(timeout=REPORT_BOUND_S + MEASURE_SLACK_S + 30)
                outcome["closed_for"] = time.monotonic() - closed
            finally:
                wizard.kill()
        except BaseException as e:
            outcome["error"] = e

    def test_wizard_page_answers_while_a_service_stalls(self):
        outcome = self.wizard_outcome
        if "error" in outcome:
            raise outcome["error"]
        self.assertIsNotNone(outcome["stat_arrived"], "the statistics request never reached its service")
        replies = [line.partition("=")[2] for line in outcome["ping"].splitlines() if line.startswith("reply_ms=")]
        self.assertEqual(len(replies), 6, outcome["ping"])
        self.assertNotIn("timeout", replies, "the page did not answer WM_NULL within 1 s")
        # Every message went while the report was still held up by the statistics service: the promotion
        # request, which follows it, had not been made.
        self.assertFalse(outcome["promotion_before_pings_ended"], "the pings came after the stall")
        self.assertEqual(outcome["code"], 0)
        self.assertLess(outcome["closed_for"], REPORT_BOUND_S + MEASURE_SLACK_S)
        self.assert_installed(self.wizard_run)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--payload", required=True)
    parser.add_argument("--ping", required=True, help="window_ping.exe")
    parser.add_argument("--build", required=True, help="the build folder, for its report settings")
    unittest_main(parser)


if __name__ == "__main__":
    main()
