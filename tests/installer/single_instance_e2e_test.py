#!/usr/bin/env python3
"""One installation at a time, under Wine in one prefix: a stand-in holder of the product's installation lock (as
an installation that runs), a silent install that waits for it without a window and takes over at once when it
is killed, a wizard that gives way to a silent one with a message, a second wizard that hands over to the first
and ends, and the uninstaller that gives way to an installation."""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from lifetime import unittest_main  # noqa: E402
from world import WineWorld  # noqa: E402
from wizard_driver import MAIN_CAPTION, QUESTION_CAPTION, Wizard, wait_until, wine_processes  # noqa: E402

ARGS = None
INSTALLER = "C:\\inst\\TvlInstall.exe"
HOLDER = "C:\\inst\\lock_holder.exe"
PING = "C:\\inst\\window_ping.exe"
LOG = "C:\\inst\\install.log"
# The exit codes README documents for "another installation or uninstall runs".
UNINSTALLER_ANOTHER_RUNS = 4


class SingleInstance(WineWorld):
    WORK_PREFIX = "tvl-single-"

    @classmethod
    def programs(cls):
        return {"TvlInstall.exe": ARGS.exe, "lock_holder.exe": ARGS.holder, "window_ping.exe": ARGS.ping}

    def setUp(self):
        self.fresh_d()
        self.holder = None

    def tearDown(self):
        self.release_holder()
        self.env.kill_wine()

    def hold_lock(self):
        ready = os.path.join(self.inst, "holding")
        if os.path.exists(ready):
            os.remove(ready)
        self.holder = self.env.popen(["wine", HOLDER, "C:\\inst\\holding"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: os.path.exists(ready), 60, "the lock holder holding the lock")

    def release_holder(self):
        """Kills the holder, as a killed installation ends: without letting go of the lock."""
        if self.holder and self.holder.poll() is None:
            self.env.run(["wine", "taskkill", "/f", "/im", "lock_holder.exe"], timeout=60)
            self.env.stop_process(self.holder, 30)
        self.holder = None

    def log_text(self):
        try:
            with open(os.path.join(self.inst, "install.log"), encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def test_a_silent_start_waits_for_the_running_installation_and_takes_over_when_it_is_killed(self):
        self.hold_lock()
        proc = self.env.popen(["wine", INSTALLER, "/s", "/LOG=" + LOG],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: "waiting for it to end" in self.log_text(), 60, "the log saying the start waits")
        time.sleep(3)
        self.assertIsNone(proc.poll(), "the silent start ended while the other installation ran")
        # A silent run makes no window, hidden or not: none of the installer's class exists while it waits.
        ping = self.env.run(["wine", PING, "TvlInstallMain", "1", "0", "100"], timeout=60)
        self.assertEqual(ping.stdout.decode(errors="replace").strip(), "window=none")
        self.assertEqual(os.listdir(self.drive), [], "written while the other installation ran")
        killed = time.monotonic()
        self.release_holder()
        code = self.env.stop_process(proc, 240)
        self.assertEqual(code, 0, self.log_text()[-3000:])
        # At once: the report's bound (15 s) and the install, not the lock's 30-second steps.
        self.assertLess(time.monotonic() - killed, 60)
        self.assertIn("the lock is taken over", self.log_text())
        self.assertTrue(os.path.exists(os.path.join(self.drive, "tarvola", "TvlSoftMain.exe")))

        # The uninstaller gives way to an installation the same way: asked, it says so and ends with its code.
        self.hold_lock()
        uninstall = self.env.popen(["wine", "D:\\tarvola\\TvlUninstall.exe"],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        screen = Wizard(self.env, uninstall, "TvlUninstall.exe")
        box = screen.wait_for_window(QUESTION_CAPTION)
        screen.answer(box, "Return")
        self.assertEqual(self.env.stop_process(uninstall, 60), UNINSTALLER_ANOTHER_RUNS)
        self.assertTrue(os.path.exists(os.path.join(self.drive, "tarvola", "TvlSoftMain.exe")), "removed anyway")

    def test_a_wizard_gives_way_to_a_running_installation(self):
        # With a silent installation (no page to show) running: a message, then the end, with nothing shown.
        self.hold_lock()
        proc = self.env.popen(["wine", INSTALLER], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        screen = Wizard(self.env, proc, INSTALLER)
        box = screen.wait_for_window(QUESTION_CAPTION)
        self.assertEqual(screen.windows_named(MAIN_CAPTION), [], "a page shown")
        screen.answer(box, "Return")
        self.assertEqual(self.env.stop_process(proc, 60), 0)
        self.release_holder()

        # With a wizard open: the second start hands over to it and ends at once, and the first goes on.
        first = Wizard.start(self.env, INSTALLER)
        first.wait_welcome()
        second = self.env.popen(["wine", INSTALLER], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.assertEqual(self.env.stop_process(second, 60), 0)
        self.assertTrue(first.alive())
        self.assertEqual(len(first.windows_named(MAIN_CAPTION)), 1, "one page on the screen")
        self.assertEqual(len(wine_processes(self.env, "TvlInstall.exe")), 1)
        first.wait_welcome()
        first.kill()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--holder", required=True, help="the program that holds the installation lock")
    parser.add_argument("--ping", required=True, help="the program that looks for a window of a class")
    parser.add_argument("--build", required=True, help="the build folder, for its report settings")
    unittest_main(parser)


if __name__ == "__main__":
    main()
