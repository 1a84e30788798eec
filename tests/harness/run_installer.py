#!/usr/bin/env python3
"""Runs the built installer under Wine for a person trying it out.

The prefix is a lasting folder (build/run-prefix) without a z: drive, so what
the installer writes stays inside the prefix. On the caller's DISPLAY the run
lasts until the installer ends; without one it runs on a private Xvfb, the
wizard is taken through its states (welcome, options, installing, finished)
with a screenshot of each saved, and the run ends by the page's close button
(a silent install runs to its end)."""

import argparse
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_env import WineEnv  # noqa: E402
from wizard_driver import Wizard, walk_to_finish  # noqa: E402


def tour(env, exe, args, screenshots):
    """Takes the wizard to its finished view, saving a screenshot of each state, then closes it."""
    os.makedirs(screenshots, exist_ok=True)
    wizard = Wizard.start(env, exe, *args, evidence=screenshots)
    try:
        walk_to_finish(wizard, screenshots=screenshots, overwrite=True, log=lambda line: print(f"screenshot {line}"))
        wizard.click(wizard.page.close_button)
        return wizard.wait_ended()
    finally:
        wizard.kill()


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
        windows_exe = f"C:\\TvlRun\\{os.path.basename(exe)}"
        print(f"running {windows_exe} {' '.join(args)} in {env.prefix}")
        silent = bool(args) and (args[0] == "/s" or ("[command]" in args[0].lower() and "[s]" in args[0].lower()))
        if own_display and not silent:
            code = tour(env, windows_exe, args, options.screenshots)
            env.kill_wine()  # the product the finished install may have left running
            print(f"exit code {code}")
            return code
        proc = env.popen(["wine", windows_exe, *args])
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
