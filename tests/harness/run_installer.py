#!/usr/bin/env python3
"""Runs the built installer under Wine for a person trying it out.

The prefix is a lasting folder (build/run-prefix) without a z: drive, so what
the installer writes stays inside the prefix. On the caller's DISPLAY the run
lasts until the installer ends; without one it runs on a private Xvfb, a
screenshot of the page is saved, and the run is ended after that (or when a
silent install finishes)."""

import argparse
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_env import WineEnv  # noqa: E402


def wait_for_window(env, title_part, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        probe = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title_part],
                               env=env.env, capture_output=True, text=True)
        if probe.returncode == 0 and probe.stdout.strip():
            return True
        time.sleep(0.2)
    return False


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--screenshots", required=True)
    parser.add_argument("--timeout", type=float, default=600)
    parser.add_argument("args", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    args = options.args[1:] if options.args[:1] == ["--"] else options.args
    own_display = not os.environ.get("DISPLAY")

    with WineEnv(prefix=options.prefix, keep_z=False) as env:
        target_dir = os.path.join(env.c_drive(), "TvlRun")
        os.makedirs(target_dir, exist_ok=True)
        exe = os.path.join(target_dir, os.path.basename(options.exe))
        shutil.copyfile(options.exe, exe)
        print(f"running C:\\TvlRun\\{os.path.basename(exe)} {' '.join(args)} in {env.prefix}")
        proc = env.popen(["wine", f"C:\\TvlRun\\{os.path.basename(exe)}", *args])
        silent = bool(args) and (args[0] == "/s" or ("[command]" in args[0].lower() and "[s]" in args[0].lower()))
        if own_display and not silent:
            os.makedirs(options.screenshots, exist_ok=True)
            if wait_for_window(env, "安装程序", 60):
                time.sleep(1.0)  # let the first paint reach the screen
                shot = os.path.join(options.screenshots, "page.png")
                subprocess.run(["import", "-window", "root", "-crop", "620x460+0+0", shot], env=env.env, check=False)
                print(f"screenshot: {shot}")
            else:
                print("the installer window did not appear within 60 s", file=sys.stderr)
            env.kill_wine()
            proc.wait(30)
            return 0
        code = env.stop_process(proc, options.timeout)
        if code is None:
            print(f"the installer did not end within {options.timeout} s and was stopped", file=sys.stderr)
            return 1
        print(f"exit code {code}")
        for candidate in ("tarvola", "Program Files/tarvola", "Program Files (x86)/tarvola"):
            path = os.path.join(env.c_drive(), candidate)
            if os.path.isdir(path):
                print(f"installed files: {path}")
        return code


if __name__ == "__main__":
    sys.exit(main())
