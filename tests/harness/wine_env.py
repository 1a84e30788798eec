#!/usr/bin/env python3
"""A private Wine world for one test run: a fresh prefix in a temporary folder,
Xvfb when no display is set, font replacements, drives and Windows version on
request, every command bounded in time, and everything removed afterwards,
also when the test fails.

Used as a library by the end-to-end tests (`with WineEnv() as env: ...`) and
from the shell:

    wine_env.py session [--build DIR] -- CMD...
                                    run CMD with WINEPREFIX/DISPLAY exported (and
                                    DIR's report host names routed to the fakes)
    wine_env.py run [--timeout S] -- CMD...
                                    like session, but reuses the prefix of an
                                    enclosing session when there is one
"""

import argparse
import contextlib
import os
import re
import select
import shutil
import signal
import string
import subprocess
import sys
import tempfile
import time

from lifetime import StartStop

WINE_DLL_OVERRIDES = "mscoree=d;mshtml=d;winemenubuilder.exe=d"
FONT_REPLACEMENTS = ("宋体", "微软雅黑", "SimSun", "Microsoft YaHei")
FONT_TARGET = "WenQuanYi Micro Hei"
VERSIONS = ("win10", "win81", "win8", "win7", "vista", "win2003", "winxp64", "winxp", "win2k")


# Debian's /usr/bin/wine takes the 32-bit loader whenever wine32 is installed: that loader starts a 64-bit
# program as a second process (whose windows then carry another pid than the one `wine` returned), and where
# the kernel runs no 32-bit code it fails for every program. So each program is started by the loader of its
# own machine type, and Wine's own programs (wineboot, regedit, reg) of a 64-bit prefix by the 64-bit one.
WINE32_LOADER = "/usr/lib/wine/wine"
WINE64_LOADER = "/usr/lib/wine/wine64"
MACHINE_I386 = 0x014C
MACHINE_AMD64 = 0x8664


def pe_machine(path):
    """The machine field of a PE file's header, or None when path is no PE file."""
    try:
        with open(path, "rb") as f:
            dos = f.read(64)
            if len(dos) < 64 or dos[:2] != b"MZ":
                return None
            f.seek(int.from_bytes(dos[60:64], "little"))
            head = f.read(6)
    except OSError:
        return None
    if len(head) < 6 or head[:4] != b"PE\0\0":
        return None
    return int.from_bytes(head[4:6], "little")


def _program_file(program, prefix):
    """The host file behind a program argument: a host path, or a drive path of prefix."""
    if not re.match(r"^[A-Za-z]:", program) and os.path.isfile(program):
        return os.path.abspath(program)
    match = re.match(r"^([A-Za-z]):[\\/](.*)$", program)
    if match and prefix:
        drive = os.path.realpath(os.path.join(prefix, "dosdevices", match.group(1).lower() + ":"))
        path = os.path.join(drive, match.group(2).replace("\\", "/"))
        if os.path.isfile(path):
            return path
    return None


def _wine32():
    if not os.access(WINE32_LOADER, os.X_OK):
        raise RuntimeError(f"a 32-bit program needs 32-bit Wine ({WINE32_LOADER}, package wine32:i386), "
                           "which is not installed")
    return WINE32_LOADER


def wine_argv(args, prefix=None, arch="win64"):
    """(args, environment additions) with a leading "wine" replaced by the loader the program needs. prefix: the
    prefix whose drives a program given as C:\\... lies on. Anything not started through "wine" is left as it
    is."""
    args = [str(a) for a in args]
    if not args or args[0] != "wine":
        return args, {}
    if arch == "win32":
        return [_wine32(), *args[1:]], {}
    program = _program_file(args[1], prefix) if len(args) > 1 else None
    if program and pe_machine(program) == MACHINE_I386:
        return [_wine32(), *args[1:]], {}
    if os.access(WINE64_LOADER, os.X_OK):
        return [WINE64_LOADER, *args[1:]], {"WINELOADER": WINE64_LOADER}
    return args, {}


def program_files_name(prefix, program):
    """The folder the ProgramFiles variable names for program in prefix: a 32-bit program in a 64-bit prefix
    (one with SysWOW64) gets "Program Files (x86)", as under WOW64 on Windows."""
    if pe_machine(program) == MACHINE_I386 and os.path.isdir(os.path.join(prefix, "drive_c", "windows", "syswow64")):
        return "Program Files (x86)"
    return "Program Files"


class WineTimeout(Exception):
    """A Wine command outlived its bound and was killed."""


def _kill_group(proc):
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass


def _wait_capturing(args, timeout, capture, input, on_timeout, **popen_kwargs):
    """Runs args in a session of its own and waits for it to end, not for its output to close: a wineserver or
    a helper process that Wine starts inherits stdout and stderr and may outlive the program by minutes. Output
    goes to temporary files, read once the program has ended. On timeout the group is killed and on_timeout
    runs. Returns (exit code or None after a timeout, stdout bytes, stderr bytes), the bytes None without capture."""
    with tempfile.TemporaryFile() as out_file, tempfile.TemporaryFile() as err_file:
        proc = subprocess.Popen(
            args, start_new_session=True,
            stdin=subprocess.PIPE if input is not None else subprocess.DEVNULL,
            stdout=out_file if capture else None,
            stderr=err_file if capture else None, **popen_kwargs)
        if input is not None:
            try:
                proc.stdin.write(input)
            except BrokenPipeError:
                pass
            proc.stdin.close()
        returncode = None
        try:
            returncode = proc.wait(timeout)
        except subprocess.TimeoutExpired:
            _kill_group(proc)
            on_timeout()
            proc.wait()
        if not capture:
            return returncode, None, None
        out_file.seek(0)
        err_file.seek(0)
        return returncode, out_file.read(), err_file.read()


def require_locale(name):
    """Fails unless the C library has the locale: Wine silently runs in "C" (code page 1252) without it."""
    wanted = name.lower().replace("-", "")
    have = subprocess.run(["locale", "-a"], capture_output=True, text=True, check=True).stdout.split()
    if wanted not in (entry.lower().replace("-", "") for entry in have):
        raise RuntimeError(f"the locale {name} is not installed (scripts/lib/deps.sh generates it)")


def keep_only_drives(prefix, **drives):
    """In a prefix, removes every drive letter but c: and maps the given letters to host folders (made if
    missing)."""
    dosdevices = os.path.join(prefix, "dosdevices")
    for letter in string.ascii_lowercase:
        link = os.path.join(dosdevices, f"{letter}:")
        if letter != "c" and os.path.lexists(link):
            os.remove(link)
    for letter, path in drives.items():
        os.makedirs(path, exist_ok=True)
        os.symlink(os.path.abspath(path), os.path.join(dosdevices, f"{letter.lower()}:"))


def clone_prefix(template, target):
    """A copy of a booted prefix, for a test case or a benchmark run of its own. The system's binaries are hard
    links (nothing changes them in place); everything else, the registry first, is copied. The template's
    wineserver must be idle (its registry written out)."""
    windows = os.path.join(template, "drive_c", "windows")
    for folder, dirs, files in os.walk(template):
        rel = os.path.relpath(folder, template)
        out = os.path.join(target, rel) if rel != "." else target
        os.makedirs(out, exist_ok=True)
        for name in dirs + files:
            source = os.path.join(folder, name)
            dest = os.path.join(out, name)
            if os.path.islink(source):
                os.symlink(os.readlink(source), dest)
                if name in dirs:
                    dirs.remove(name)
            elif name in files:
                big = os.path.getsize(source) >= 64 * 1024
                if big and (folder + "/").startswith(windows + "/"):
                    os.link(source, dest)
                else:
                    shutil.copy2(source, dest)


class WineEnv(StartStop):
    def __init__(self, fonts=True, version=None, boot_timeout=240, keep_z=True, screen="1280x1024x24",
                 prefix=None, locale=None, arch="win64"):
        """prefix: a lasting prefix folder to use (made when missing, kept afterwards) instead of a temporary one.
        fonts: False leaves the prefix as Wine makes it, without the Chinese face names mapped to a face of the
        machine. locale: a POSIX locale (e.g. "zh_CN.UTF-8") every Wine process of this world runs in; Wine takes
        the system locale, and so the ANSI and OEM code pages, from it. arch: "win64" (a prefix that runs 64- and,
        with 32-bit Wine installed, 32-bit programs) or "win32" (32-bit only, the one kind that can report
        Windows XP)."""
        self.lasting_prefix = os.path.abspath(prefix) if prefix else None
        self.locale = locale
        self.arch = arch
        self.fonts = fonts
        self.version = version
        self.boot_timeout = boot_timeout
        self.keep_z = keep_z
        self.screen = screen
        self.root = None
        self.prefix = None
        self.xvfb = None
        self.env = None

    # -- lifetime ---------------------------------------------------------
    def start(self):
        self.root = tempfile.mkdtemp(prefix="tvl-wine-")
        self.prefix = self.lasting_prefix or os.path.join(self.root, "prefix")
        booted = os.path.isfile(os.path.join(self.prefix, "system.reg"))
        env = dict(os.environ)
        env.update(
            WINEPREFIX=self.prefix,
            WINEDEBUG="-all",
            WINEDLLOVERRIDES=WINE_DLL_OVERRIDES,
            WINEARCH=self.arch,
        )
        env.pop("WINESERVER", None)
        if self.locale:
            require_locale(self.locale)
            env.update(LANG=self.locale, LC_ALL=self.locale)
        if not env.get("DISPLAY"):
            env["DISPLAY"] = self._start_xvfb()
        self.env = env
        if booted:
            self.keep_user_folders_inside()
            return
        self.run(["wine", "wineboot", "-i"], timeout=self.boot_timeout, check=True)
        self.wait_wineserver(60)
        self.keep_user_folders_inside()
        if self.fonts:
            self._register_fonts()
        if self.version:
            self.set_version(self.version)
        if not self.keep_z:
            self.remove_drive("z")

    def keep_user_folders_inside(self):
        """Wine links the user's Desktop, Documents and the like to the host's home folder (to $HOME itself where
        it has no such folders), so a shortcut a test installer puts on the desktop would land in the host's home.
        Each such link becomes an empty folder of the prefix."""
        users = os.path.join(self.prefix, "drive_c", "users")
        inside = os.path.realpath(self.prefix) + os.sep
        for folder, names, _ in os.walk(users):
            for name in list(names):
                path = os.path.join(folder, name)
                if os.path.islink(path) and not os.path.realpath(path).startswith(inside):
                    os.remove(path)
                    os.mkdir(path)
                    names.remove(name)

    def stop(self):
        if self.env and self.prefix and os.path.isdir(self.prefix):
            try:
                subprocess.run(["wineserver", "-k"], env=self.env, timeout=30,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            except subprocess.TimeoutExpired:
                pass
        if self.xvfb:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
            self.xvfb = None
        if self.root:
            shutil.rmtree(self.root, ignore_errors=True)
            self.root = None

    def _start_xvfb(self):
        # The server picks a free display number itself and writes it once it listens, so worlds started by
        # different processes at once never share a display.
        read_end, write_end = os.pipe()
        try:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen, "-nolisten", "tcp"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True, pass_fds=(write_end,))
        finally:
            os.close(write_end)
        try:
            deadline = time.monotonic() + 20
            written = b""
            while not written.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0:
                    raise RuntimeError("Xvfb did not come up within 20 s")
                ready, _, _ = select.select([read_end], [], [], left)
                if not ready:
                    continue
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise RuntimeError(f"Xvfb exited with {self.xvfb.wait(10)} before it listened")
                written += chunk
            return f":{int(written)}"
        finally:
            os.close(read_end)

    # -- running ----------------------------------------------------------
    def run(self, args, timeout=120, check=False, capture=True, input=None, cwd=None, extra_env=None):
        """Runs a command in this world. On timeout the whole process group and
        the prefix's wineserver are killed and WineTimeout is raised."""
        env = dict(self.env)
        args, loader_env = wine_argv(args, self.prefix, self.arch)
        env.update(loader_env)
        if extra_env:
            env.update(extra_env)
        # Waits for the output to close, which is later than the program's end when the run started a
        # wineserver: the server then ends with it, so the next command starts a fresh one that sees the drives
        # and registry as the test has left them since.
        proc = subprocess.Popen(
            args, env=env, cwd=cwd, start_new_session=True,
            stdin=subprocess.PIPE if input is not None else subprocess.DEVNULL,
            stdout=subprocess.PIPE if capture else None,
            stderr=subprocess.PIPE if capture else None)
        try:
            out, err = proc.communicate(input=input, timeout=timeout)
        except subprocess.TimeoutExpired:
            _kill_group(proc)
            self.kill_wine()
            proc.communicate()
            raise WineTimeout(f"{' '.join(map(str, args))} did not finish within {timeout} s and was killed")
        result = subprocess.CompletedProcess(args, proc.returncode, out, err)
        if check and result.returncode != 0:
            raise RuntimeError(f"{' '.join(map(str, args))} failed with {result.returncode}: "
                               f"{(err or b'').decode(errors='replace')[-2000:]}")
        return result

    def popen(self, args, **kwargs):
        """Starts a command without waiting; the caller bounds it (see stop_process). env= adds to the world's."""
        args, loader_env = wine_argv(args, self.prefix, self.arch)
        env = {**self.env, **loader_env, **kwargs.pop("env", {})}
        return subprocess.Popen(args, env=env, start_new_session=True, **kwargs)

    def stop_process(self, proc, timeout):
        """Waits up to timeout for proc; kills it (and Wine) when it overstays. Returns the exit code or None."""
        try:
            return proc.wait(timeout)
        except subprocess.TimeoutExpired:
            _kill_group(proc)
            self.kill_wine()
            proc.wait()
            return None

    def run_to_end(self, args, timeout, **kwargs):
        """Runs a program with its output dropped and waits for its own end (see stop_process): the exit code, or
        None when it overstayed and was killed. A Windows program's exit code is never a signal; seldom, under
        load, Wine's loader is killed (-9) around a very short run. That is Wine's, so such a run is made once
        more, and said."""
        for attempt in range(2):
            proc = self.popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kwargs)
            code = self.stop_process(proc, timeout)
            if code is None or code >= 0 or attempt:
                return code
            print(f"wine was killed by signal {-code}; running {args[1:2]} once more", file=sys.stderr)
        return code

    def wait_wineserver(self, timeout):
        try:
            subprocess.run(["wineserver", "-w"], env=self.env, timeout=timeout,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            self.kill_wine()
            raise WineTimeout(f"wineserver did not become idle within {timeout} s")

    def kill_wine(self):
        try:
            subprocess.run(["wineserver", "-k"], env=self.env, timeout=30,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            pass

    # -- prefix set-up ----------------------------------------------------
    def import_reg(self, lines):
        """Imports registry lines (without the header) through regedit, as UTF-16 so any text survives."""
        # Inside drive C, so regedit reaches it whatever drives the test removed.
        folder = os.path.join(self.c_drive(), "windows", "temp")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, f"tvl-import-{time.monotonic_ns()}.reg")
        text = "Windows Registry Editor Version 5.00\r\n\r\n" + "\r\n".join(lines) + "\r\n"
        with open(path, "wb") as f:
            f.write(b"\xff\xfe" + text.encode("utf-16-le"))
        # No wait for the wineserver to go idle: the registry lives in the server, so the import is visible
        # as soon as regedit returns, and a shared prefix may have other programs running.
        try:
            self.run(["wine", "regedit", "/S", self.windows_path(path)], timeout=60, check=True)
        finally:
            os.remove(path)

    def _register_fonts(self):
        lines = ["[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]"]
        lines += [f'"{face}"="{FONT_TARGET}"' for face in FONT_REPLACEMENTS]
        self.import_reg(lines)

    def leave_windows_unmanaged(self):
        """Wine's X driver hands top-level windows to the X window manager and, hiding one, waits up to two
        seconds for a manager to withdraw it; the private display has no manager, so every window a unit test
        closes cost two seconds. Unmanaged, Wine places and hides its windows itself at once."""
        self.import_reg(["[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]", '"Managed"="N"'])

    def set_version(self, version):
        if version not in VERSIONS:
            raise ValueError(f"unknown Windows version {version}")
        self.import_reg(["[HKEY_CURRENT_USER\\Software\\Wine]", f'"Version"="{version}"'])

    def drive_link(self, letter):
        return os.path.join(self.prefix, "dosdevices", f"{letter.lower()}:")

    def set_drive(self, letter, path):
        """Maps drive letter to a host folder (made if missing)."""
        os.makedirs(path, exist_ok=True)
        link = self.drive_link(letter)
        if os.path.islink(link) or os.path.exists(link):
            os.remove(link)
        os.symlink(os.path.abspath(path), link)

    def remove_drive(self, letter):
        link = self.drive_link(letter)
        if os.path.islink(link) or os.path.exists(link):
            os.remove(link)

    def use_only_drives(self, **drives):
        """Only c: and the given letters, each mapped to a host folder (made if missing), remain. A running
        wineserver keeps the drives it saw: kill_wine() before the next program that must see these."""
        keep_only_drives(self.prefix, **drives)

    def use_fresh_d(self, work):
        """Only c: and a new empty d: made inside work remain, so the default install folder is D:\\tarvola and
        nothing an installer does reaches the host. Returns d:'s host folder."""
        drive = tempfile.mkdtemp(prefix="d-", dir=work)
        self.use_only_drives(d=drive)
        return drive

    def windows_path(self, host_path):
        """The name Wine gives a host path: through z: while it exists, else through a drive that maps a parent."""
        host_path = os.path.abspath(host_path)
        dosdevices = os.path.join(self.prefix, "dosdevices")
        best = None
        for entry in sorted(os.listdir(dosdevices)):
            if len(entry) != 2 or not entry.endswith(":"):
                continue
            target = os.path.realpath(os.path.join(dosdevices, entry))
            if host_path == target or host_path.startswith(target.rstrip("/") + "/"):
                if best is None or len(target) > len(best[1]):
                    best = (entry, target)
        if best is None:
            raise ValueError(f"{host_path} is not reachable through a drive of this prefix")
        rest = os.path.relpath(host_path, best[1])
        rest = "" if rest == "." else rest.replace("/", "\\")
        return f"{best[0].upper()}\\{rest}"

    def host_path(self, windows_path):
        """The host path behind a Windows path of this prefix (drive letters only)."""
        letter = windows_path[0].lower()
        base = os.path.realpath(self.drive_link(letter))
        rest = windows_path[3:].replace("\\", "/") if len(windows_path) > 3 else ""
        return os.path.join(base, rest)

    def c_drive(self):
        return os.path.realpath(self.drive_link("c"))


def in_session():
    """Whether this process runs inside `wine_env.py session`, whose prefix it may then use."""
    return os.environ.get("TVL_WINE_SESSION") == "1" and bool(os.environ.get("WINEPREFIX"))


def session_or_fresh():
    """A context giving the enclosing session's world when there is one, else a fresh private one."""
    if in_session():
        env = WineEnv()
        env.prefix = os.environ["WINEPREFIX"]
        env.env = dict(os.environ)
        return contextlib.nullcontext(env)
    return WineEnv()


def _session(argv, build=None):
    if build:
        # Before the world starts, so its wineserver and every test below resolve the build's report hosts.
        from report_hosts import route_build_report_hosts
        route_build_report_hosts(build)
    with WineEnv() as env:
        env.leave_windows_unmanaged()
        result = subprocess.run(argv, env={**env.env, "TVL_WINE_SESSION": "1"})
        return result.returncode


GTEST_MAIN_LINE = re.compile(rb"^Running main\(\) from .*gtest_main", re.M)
GTEST_SUMMARY_LINE = re.compile(rb"^\[==========\] \d+ tests? from \d+ test suites? ran", re.M)


def _checked_exit_code(returncode, out):
    """A GoogleTest program that crashes under Wine can end with exit code 0 and without its summary (what it
    had written to stdout is lost with it). Such a run is a failure, whatever the exit code says."""
    if returncode == 0 and GTEST_MAIN_LINE.search(out) and not GTEST_SUMMARY_LINE.search(out):
        print("wine_env: the test program ended before GoogleTest's summary: it crashed or exited early",
              file=sys.stderr)
        return 1
    return returncode


def _run(timeout, argv):
    if in_session():
        argv, loader_env = wine_argv(argv, os.environ["WINEPREFIX"], os.environ.get("WINEARCH", "win64"))
        # Neither of ctest's pipes is handed to Wine: a server it starts would hold them open after the test.
        returncode, out, err = _wait_capturing(argv, timeout, True, None,
                                               on_timeout=lambda: subprocess.run(["wineserver", "-k"], timeout=30,
                                                                                 capture_output=True),
                                               env={**os.environ, **loader_env})
        sys.stdout.buffer.write(out)
        sys.stdout.flush()
        sys.stderr.buffer.write(err)
        sys.stderr.flush()
        if returncode is None:
            print(f"wine_env: {' '.join(argv)} did not finish within {timeout} s and was killed", file=sys.stderr)
            return 124
        return _checked_exit_code(returncode, out)
    with WineEnv() as env:
        try:
            result = env.run(argv, timeout=timeout)
        except WineTimeout as e:
            print(f"wine_env: {e}", file=sys.stderr)
            return 124
        sys.stdout.buffer.write(result.stdout)
        sys.stdout.flush()
        sys.stderr.buffer.write(result.stderr)
        return _checked_exit_code(result.returncode, result.stdout)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    s = sub.add_parser("session")
    s.add_argument("--build", help="a build folder whose report host names are to reach the fake services")
    s.add_argument("argv", nargs=argparse.REMAINDER)
    r = sub.add_parser("run")
    r.add_argument("--timeout", type=float, default=600)
    r.add_argument("argv", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    argv = args.argv[1:] if args.argv[:1] == ["--"] else args.argv
    if not argv:
        parser.error("no command given")
    if args.command == "session":
        return _session(argv, args.build)
    return _run(args.timeout, argv)


if __name__ == "__main__":
    sys.exit(main())
