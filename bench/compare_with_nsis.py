#!/usr/bin/env python3
"""Our installer against an NSIS installer of the same payload, side by side in one Wine prefix.

    python3 bench/compare_with_nsis.py [--runs N] [--warm-ups N] [--phase-runs N] [--cold-runs N] [--unpack-runs N]
                                       [--no-twin]

Measures two builds of ours, each against NSIS built for its own machine: the release (dist/i686/TvlInstall.exe,
tree build/windows-i686) against NSIS Target x86-unicode, the main rows; then its x86_64 twin
(dist/x64/TvlInstall.exe, tree build/windows-x64) against NSIS Target amd64-unicode. For each it builds what it
needs, makes an NSIS installer (zlib) from the very files inside the payload archive that build embeds, with the
same uninstall entry values and the same shortcuts, and then under Wine, with that tree's own helper programs
(so a 32-bit installer is raced by a 32-bit helper):

- runs both silent installs alternately into a clean state (bench/install_race.cpp), with the statistics and
  promotion services as loopback fakes that answer at once (the release's report host names are routed to them
  in a mount namespace of this process, tests/harness/report_hosts.py, which needs root): warm runs without phase
  marks, then runs of ours with them for the breakdown, then first runs of each in new prefixes (cold);
- times our unpack step against inflating and writing the same archive with zlib directly
  (bench/unpack_bench.cpp);
- starts our wizard and an NSIS Modern UI 2 one of the same target in turns until their first page is on the
  screen, then hovers over our install button (time_wizards, time_hover);

and prints medians, peak memory, the size each installer adds beyond its compressed payload, and the ratios.
"""

import argparse
import collections
import filecmp
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "harness"))

from fake_services import BuildSettings, FakeServices  # noqa: E402
from wine_env import WineEnv, clone_prefix, wine_argv  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import size_map  # noqa: E402
from screen_watch import Screen  # noqa: E402

X64 = os.path.join(ROOT, "build", "windows-x64")
I686 = os.path.join(ROOT, "build", "windows-i686")


class Build:
    """A build of ours and the NSIS target it is measured against. key: its folder in the prefix."""

    def __init__(self, title, key, tree, installer, nsis_target):
        self.title = title
        self.key = key
        self.tree = tree
        self.installer = installer
        self.nsis_target = nsis_target

    @property
    def preset(self):
        return os.path.basename(self.tree)

    @property
    def payload_zip(self):
        return os.path.join(self.tree, "resources", "payload.zip")

    @property
    def settings(self):
        return BuildSettings.from_cache(self.tree)

    def check_installer(self):
        """Fails unless the installer in dist/ is the one its tree linked (the tree's payload, settings and
        helpers are read beside it)."""
        linked = os.path.join(self.tree, "src", "installer", "TvlInstall.exe")
        if not filecmp.cmp(self.installer, linked, shallow=False):
            raise RuntimeError(f"{os.path.relpath(self.installer, ROOT)} differs from {os.path.relpath(linked, ROOT)}: "
                               "build again")


RELEASE = Build("The i686 release", "i686", I686, os.path.join(ROOT, "dist", "i686", "TvlInstall.exe"),
                "x86-unicode")
TWIN = Build("The x86_64 twin", "x64", X64, os.path.join(ROOT, "dist", "x64", "TvlInstall.exe"), "amd64-unicode")

DISPLAY_NAME = "塔沃拉软件助手"
PUBLISHER = "塔沃拉软件"
VERSION = "2.8"
UNINSTALL_KEY = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + DISPLAY_NAME
# The uninstall entry's values in the order ours writes them; the last three are numbers.
VALUES = ["DisplayName", "DisplayIcon", "DisplayVersion", "Publisher", "UninstallString", "URLInfoAbout",
          "InstallLocation", "ProgramPath", "QuietUninstallString", "EstimatedSize", "NoModify", "NoRepair"]


def sh(args, **kwargs):
    return subprocess.run(args, check=True, **kwargs)


def build(builds):
    """The installer and the helper programs of each build's tree, through the project's own build when a tree is
    missing."""
    missing = [subject.preset for subject in builds
               if not os.path.isfile(os.path.join(subject.tree, "build.ninja"))]
    if missing:
        sh([os.path.join(ROOT, "scripts", "build"), *missing])
    sh(["bash", "-c", f'source "{ROOT}/scripts/lib/deps.sh" && tvl_install_packages'])
    for subject in builds:
        sh(["cmake", "--build", subject.tree, "--target", "TvlInstall", "install_race", "unpack_bench"],
           stdout=subprocess.DEVNULL)


def route_report_hosts(settings):
    """Makes a build's report host names (the release's are the vendor's) reach the fake services in every program
    this process starts from now on; nothing for a build that reports to addresses."""
    if settings.named_hosts():
        from report_hosts import route_report_hosts as route
        route(settings)


# -- the NSIS installer --------------------------------------------------------------------------------------
# The wizard of the comparison: Modern UI 2 with its Welcome page first, in the installer's language.
MUI_PAGES = [
    "!include MUI2.nsh",
    "!insertmacro MUI_PAGE_WELCOME",
    "!insertmacro MUI_PAGE_DIRECTORY",
    "!insertmacro MUI_PAGE_INSTFILES",
    '!insertmacro MUI_LANGUAGE "SimpChinese"',
]


def nsis_script(payload_dir, entries, home_url, target, out_file="TvlInstall-nsis.exe", pages=()):
    """The script of an installer that does what ours does in a silent install: the files, the entry with the same
    twelve values in the same order, the shortcuts and, on Windows 10, the taskbar pin of the install folder's
    shortcut. Files get the time of their writing, as ours do. target: NSIS's (x86-unicode, amd64-unicode).
    pages: the wizard's, none for a silent one."""
    payload_bytes = sum(os.path.getsize(os.path.join(payload_dir, name)) for name in entries if not name.endswith("/"))
    lines = [
        "Unicode true",
        f"Target {target}",
        "SetCompressor zlib",
        f'Name "{DISPLAY_NAME}"',
        f'OutFile "{out_file}"',
        'InstallDir "$PROGRAMFILES32\\tarvola"',
        "RequestExecutionLevel highest",
        "!include LogicLib.nsh",
        "!include WinVer.nsh",
        "SetDateSave off",
        "SetOverwrite on",
        *pages,
        'Section "Install"',
    ]
    current = None
    for name in entries:
        windows_name = name.rstrip("/").replace("/", "\\")
        if name.endswith("/"):
            lines.append(f'CreateDirectory "$INSTDIR\\{windows_name}"')
            continue
        folder = os.path.dirname(windows_name.replace("\\", "/")).replace("/", "\\")
        if folder != current:
            lines.append(f'SetOutPath "$INSTDIR{chr(92) + folder if folder else ""}"')
            current = folder
        lines.append(f'File "/oname={os.path.basename(name)}" "{os.path.join(payload_dir, name)}"')
    program = "$INSTDIR\\TvlSoftMain.exe"
    lines += [
        "SetRegView 32",
        f'WriteRegStr HKLM "{UNINSTALL_KEY}" "DisplayName" "{DISPLAY_NAME}"',
        f'WriteRegStr HKLM "{UNINSTALL_KEY}" "DisplayIcon" "{program}"',
        f'WriteRegStr HKLM "{UNINSTALL_KEY}" "DisplayVersion" "{VERSION}"',
        f'WriteRegStr HKLM "{UNINSTALL_KEY}" "Publisher" "{PUBLISHER}"',
        f'WriteRegStr HKLM "{UNINSTALL_KEY}" "UninstallString" \'"$INSTDIR\\TvlUninstall.exe"\'',
        f'WriteRegStr HKLM "{UNINSTALL_KEY}" "URLInfoAbout" "{home_url}"',
        f'WriteRegStr HKLM "{UNINSTALL_KEY}" "InstallLocation" "$INSTDIR\\"',
        f'WriteRegStr HKLM "{UNINSTALL_KEY}" "ProgramPath" "{program}"',
        f'WriteRegStr HKLM "{UNINSTALL_KEY}" "QuietUninstallString" \'"$INSTDIR\\TvlUninstall.exe" /s\'',
        f'WriteRegDWORD HKLM "{UNINSTALL_KEY}" "EstimatedSize" {(payload_bytes + 1023) // 1024}',
        f'WriteRegDWORD HKLM "{UNINSTALL_KEY}" "NoModify" 1',
        f'WriteRegDWORD HKLM "{UNINSTALL_KEY}" "NoRepair" 1',
        "SetShellVarContext current",
        f'CreateDirectory "$SMPROGRAMS\\{DISPLAY_NAME}"',
        f'CreateShortcut "$SMPROGRAMS\\{DISPLAY_NAME}\\{DISPLAY_NAME}.lnk" "{program}"',
        f'CreateShortcut "$SMPROGRAMS\\{DISPLAY_NAME}\\卸载{DISPLAY_NAME}.lnk" "$INSTDIR\\TvlUninstall.exe"',
        f'CreateShortcut "$INSTDIR\\{DISPLAY_NAME}.lnk" "{program}" "" "" 0 SW_SHOWNORMAL "" "{DISPLAY_NAME}"',
        # Ours pins that shortcut to the taskbar where the system is Windows 10 (10.0, which Windows 11 reports too).
        "${If} ${AtLeastWin10}",
        f'ExecShell "taskbarpin" "$INSTDIR\\{DISPLAY_NAME}.lnk" \'"command[taskBar]"\' SW_HIDE',
        "${EndIf}",
        # The classic Quick Launch folder, only where it exists, as ours does.
        'ReadEnvStr $0 SystemDrive',
        'ReadEnvStr $1 USERNAME',
        'StrCpy $2 "$0\\Documents and Settings\\$1\\Application Data\\Microsoft\\Internet Explorer\\Quick Launch"',
        'IfFileExists "$2\\*.*" 0 +2',
        f'CreateShortcut "$2\\{DISPLAY_NAME}.lnk" "{program}" "Command://TaskBar" "" 0 SW_SHOWNORMAL "" "{DISPLAY_NAME}"',
        f'CreateShortcut "$DESKTOP\\{DISPLAY_NAME}.lnk" "{program}" "command[desktop]" "" 0 SW_SHOWNORMAL "" '
        f'"{DISPLAY_NAME}"',
        "SectionEnd",
    ]
    return "\ufeff" + "\r\n".join(lines) + "\r\n"


def make_nsis_installer(work, payload_zip, home_url, target, out_file="TvlInstall-nsis.exe", pages=()):
    payload_dir = os.path.join(work, "payload")
    with zipfile.ZipFile(payload_zip) as archive:
        entries = archive.namelist()
        archive.extractall(payload_dir)
    script = os.path.join(work, out_file + ".nsi")
    with open(script, "w", encoding="utf-8", newline="") as f:
        f.write(nsis_script(payload_dir, entries, home_url, target, out_file, pages))
    result = sh(["makensis", "-V4", "-NOCD", script], cwd=work, capture_output=True, text=True)
    match = re.search(r"Install data:\s+(\d+) / (\d+) bytes", result.stdout)
    if not match:
        raise RuntimeError("makensis did not report its install data:\n" + result.stdout[-3000:])
    return os.path.join(work, out_file), int(match.group(1))


# -- the wizards' start ------------------------------------------------------------------------------------------
# Where the colours of a page are read: fractions of its window, away from its edges.
WATCH_POINTS = [(0.5, 0.5), (0.3, 0.7), (0.7, 0.3), (0.8, 0.8)]
# The middle of our Welcome page's install button, from the window's bottom edge (src/installer/installer_page:
# 148 x 39, centred, its top 90 pixels above the bottom).
INSTALL_BUTTON_FROM_BOTTOM = 90 - 39 // 2


def read_repaints(path):
    """[(kind, painting µs, presenting µs, (left, top, right, bottom))] of a repaint-times file
    (ui/window/repaint_times.h)."""
    if not os.path.exists(path):
        return []
    repaints = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            # A line still being written is left for the next read.
            if line.endswith("\n") and len(fields) == 5 and fields[0] == "repaint":
                repaints.append((fields[1], float(fields[2]), float(fields[3]), tuple(int(v) for v in fields[4].split())))
    return repaints


def wait_for_repaints(path, count, timeout):
    """The file's repaints once there are more than count, or None when the time runs out."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        repaints = read_repaints(path)
        if len(repaints) > count:
            return repaints
        time.sleep(0.01)
    return None


def time_hover(screen, window, path, settle):
    """(the whole-page repaint, the hover's repaints) of our page: waits for the one repaint of the whole page that
    the installer makes after showing it and settle seconds more, then moves the pointer from outside the window
    onto the install button and collects every repaint that follows within half a second of the first."""
    deadline = time.monotonic() + 10.0
    repaints = read_repaints(path)
    while not any(kind == "whole" for kind, *_ in repaints) and time.monotonic() < deadline:
        time.sleep(0.01)
        repaints = read_repaints(path)
    wholes = [r for r in repaints if r[0] == "whole"]
    if not wholes:
        raise RuntimeError("ours: no whole-page repaint in " + path)
    time.sleep(settle)
    repaints = read_repaints(path)
    _, x, y, width, height = window
    screen.move_pointer(x + width // 2, y + height - INSTALL_BUTTON_FROM_BOTTOM)
    after = wait_for_repaints(path, len(repaints), 5.0)
    if after is None:
        raise RuntimeError("ours: the hover over the install button repainted nothing")
    time.sleep(0.5)
    return wholes[-1], read_repaints(path)[len(repaints):]


def processes_of(prefix, *needles):
    """Linux process ids of this Wine prefix (and no other: other programs may run Wine on the machine) whose
    command line holds one of the texts (Wine shows a Windows program's path there)."""
    found = []
    own = f"WINEPREFIX={prefix}".encode()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as f:
                if own not in f.read().split(b"\0"):
                    continue
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                line = f.read().replace(b"\0", b" ").decode("utf-8", "replace").lower()
        except OSError:
            continue
        if any(needle.lower() in line for needle in needles):
            found.append(int(entry))
    return found


def peak_kib(pid):
    """The peak resident size of a process (what Wine reports as its peak working set), in KiB."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def end_processes(prefix, needles, screen, timeout=20.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        pids = processes_of(prefix, *needles)
        if not pids and not screen.viewable_windows(300, 200):
            return
        for pid in pids:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        time.sleep(0.05)
    raise RuntimeError("the wizard's processes or windows did not go away: " + ", ".join(needles))


def start_wine(env, path, run_env):
    """Starts a Windows program of the prefix with the loader of its own machine type, so that the process (and
    the pid whose memory is read) is the program itself, not a loader that hands it on."""
    args, loader_env = wine_argv(["wine", path], env.prefix)
    return subprocess.Popen(args, env={**run_env, **loader_env}, start_new_session=True, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


# What makes our installer measure itself; a timed run has none of them, whatever the caller's environment holds.
MEASURING_VARIABLES = ("TVL_PHASE_MARKS", "TVL_PHASE_MEMORY", "TVL_REPAINT_TIMES")


def unmeasured(environment, **measuring):
    """environment without our measuring variables, then with those given."""
    return {**{k: v for k, v in environment.items() if k not in MEASURING_VARIABLES}, **measuring}


def time_wizards(env, wizards, runs, warm_ups, settle=1.0):
    """({label: [(seconds until the first page is on the screen, peak KiB while it is shown)]}, the colours of each
    page, [(seconds until our page is on the screen, marks)] of ours with phase marks on, [(the whole-page repaint,
    the hover's repaints)] of ours). wizards: (label, Windows path, texts that name its processes), started
    alternately, without phase marks. The first warm-up of each finds the colours its page settles on; every later
    run waits for a mapped window showing exactly those. Then ours is started runs times with its phase marks on
    (for the breakdown; the marks act only on ours, so they stay out of the timed starts), and runs times more with
    its repaints timed and hovered over its install button (time_hover): apart, because the timed whole-page repaint
    adds to the working set and competes with the page's first presentation."""
    screen = Screen(env.env["DISPLAY"])
    # One server for all runs, as the silent race has: a persistent one, once any earlier one has gone.
    env.wait_wineserver(60)
    server = env.popen(["wineserver", "-f", "-p"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        return _time_wizards(env, screen, wizards, runs, warm_ups, settle)
    finally:
        server.terminate()
        server.wait()


def _time_wizards(env, screen, wizards, runs, warm_ups, settle):
    expected = {}
    results = {label: [] for label, _, _ in wizards}
    for round_ in range(warm_ups + runs):
        for turn in range(len(wizards)):
            label, path, needles = wizards[(turn + round_) % len(wizards)]
            end_processes(env.prefix, needles, screen)
            # Away from where any page opens, so that the page starts without a hover.
            screen.move_pointer(0, 0)
            started = time.perf_counter()
            proc = start_wine(env, path, unmeasured(env.env))
            seconds, window = screen.wait_for_window(WATCH_POINTS, expected.get(label), started)
            if seconds is None:
                raise RuntimeError(f"{label}: no page on the screen within 30 s")
            time.sleep(settle)
            if label not in expected:
                time.sleep(1.0)
                expected[label] = screen.colours(window, WATCH_POINTS)
            pids = processes_of(env.prefix, *needles[:1])
            peak = max((peak_kib(pid) or 0 for pid in pids), default=0)
            end_processes(env.prefix, needles, screen)
            proc.wait()
            if round_ >= warm_ups:
                results[label].append((seconds * 1000.0, peak))

    label, path, needles = next(wizard for wizard in wizards if wizard[0] == "ours")
    marked = []
    marks_file = os.path.join(env.c_drive(), "wizard-marks.txt")
    for _ in range(runs):
        end_processes(env.prefix, needles, screen)
        if os.path.exists(marks_file):
            os.remove(marks_file)
        screen.move_pointer(0, 0)
        wall_clock = time.time()
        started = time.perf_counter()
        proc = start_wine(env, path, unmeasured(env.env, TVL_PHASE_MARKS=env.windows_path(marks_file)))
        seconds, window = screen.wait_for_window(WATCH_POINTS, expected[label], started)
        if seconds is None:
            raise RuntimeError(f"{label}: no page on the screen within 30 s")
        time.sleep(settle)
        end_processes(env.prefix, needles, screen)
        proc.wait()
        marked.append((seconds * 1000.0, read_marks(marks_file, wall_clock)))

    hovers = []
    repaints_file = os.path.join(env.c_drive(), "wizard-repaints.txt")
    for _ in range(runs):
        end_processes(env.prefix, needles, screen)
        if os.path.exists(repaints_file):
            os.remove(repaints_file)
        screen.move_pointer(0, 0)
        proc = start_wine(env, path, unmeasured(env.env, TVL_REPAINT_TIMES=env.windows_path(repaints_file)))
        seconds, window = screen.wait_for_window(WATCH_POINTS, expected[label], time.perf_counter())
        if seconds is None:
            raise RuntimeError(f"{label}: no page on the screen within 30 s")
        hovers.append(time_hover(screen, window, repaints_file, settle))
        screen.move_pointer(0, 0)
        end_processes(env.prefix, needles, screen)
        proc.wait()
    return results, expected, marked, hovers


def read_marks(path, wall_clock):
    """{name: ms since wall_clock} of a marks file (base/phase_marks.h), empty when there is none."""
    marks = {}
    if not os.path.exists(path):
        return marks
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            # name, ticks, then the working set columns when TVL_PHASE_MEMORY was set
            name, ticks = (line.rstrip("\n").split("\t") + [""])[:2]
            if ticks.isdigit() and name not in marks:
                unix_seconds = (int(ticks) - 116444736000000000) / 1e7
                marks[name] = (unix_seconds - wall_clock) * 1000.0
    return marks


# -- what both installers must leave behind -----------------------------------------------------------------------
def installer_line(label, program, ours):
    """A checklist line: ours is started with /s and is the one that leaves phase marks (marked runs); NSIS gets /S
    and the folder ours chose."""
    return f"installer\t{label}\t{program}\t/s\tmarks" if ours else f"installer\t{label}\t{program}\t/S /D={{install}}"


def checklist(payload_zip, ours, nsis, install_folder=None):
    """What the race runs and checks. ours, nsis: Windows paths of the installers, either None to leave it out.
    install_folder: the folder to clean and check from the first run on (needed where NSIS runs before ours has
    chosen it)."""
    lines = [installer_line(label, path, label == "ours") for label, path in (("ours", ours), ("nsis", nsis)) if path]
    if install_folder:
        lines.append(f"install-folder\t{install_folder}")
    lines.append(f"key\t{UNINSTALL_KEY}")
    lines += [f"value\t{name}" for name in VALUES]
    with zipfile.ZipFile(payload_zip) as archive:
        for info in archive.infolist():
            name = info.filename.rstrip("/").replace("/", "\\")
            lines.append(f"folder\t{name}" if info.is_dir() else f"file\t{name}\t{info.file_size}")
    lines += [
        f"link\tprograms\t{DISPLAY_NAME}\\{DISPLAY_NAME}.lnk",
        f"link\tprograms\t{DISPLAY_NAME}\\卸载{DISPLAY_NAME}.lnk",
        f"link\tinstall\t{DISPLAY_NAME}.lnk",
        f"link\tdesktop\t{DISPLAY_NAME}.lnk",
        f"clean\tprograms\t{DISPLAY_NAME}",
        f"clean\tdesktop\t{DISPLAY_NAME}.lnk",
    ]
    return "\n".join(lines) + "\n"


def phase_table(runs, marks, memory):
    """(name, median ms, step from the row before, runs with the mark, median working set KiB at the mark or None)
    of our marks and the file-time phases, in the order of their medians."""
    rows = {}
    for title, index in (("first payload file written (file time)", 3), ("last payload file written (file time)", 4),
                         ("uninstall entry written (key time)", 5), ("last shortcut written (file time)", 6),
                         ("process ended", 1)):
        rows[title] = [run[index] for run in runs["ours"]]
    for run_marks in marks.values():
        for name, ms in run_marks.items():
            rows.setdefault(name, []).append(ms)
    table = sorted(((name, statistics.median(values), len(values)) for name, values in rows.items()),
                   key=lambda row: row[1])
    result, previous = [], 0.0
    for name, at, count in table:
        sets = [kib for kib in memory.get(name, []) if kib > 0]
        result.append((name, at, at - previous, count, statistics.median(sets) if sets else None))
        previous = at
    return result


def check_cost(marks, carried_bytes):
    """The line on the start-up check of the carried data: the median time between its two marks over the silent
    runs, and that per MiB of what it reads. None when no run has both marks."""
    took = [run["carried data checked"] - run["carried data check started"] for run in marks.values()
            if "carried data checked" in run and "carried data check started" in run]
    if not took or carried_bytes <= 0:
        return None
    us = statistics.median(took) * 1000.0
    return (f"check of the carried data ({carried_bytes} bytes), silent: median {us:.0f} µs, "
            f"{us * (1 << 20) / carried_bytes:.0f} µs per MiB ({len(took)} runs)")


def release_size(subject):
    """The release's size beyond its payload and packs, and its size map."""
    release = os.path.getsize(subject.installer)
    release_payload = os.path.getsize(subject.payload_zip)
    release_beyond = release - release_payload - packs_of(subject.tree)
    print(f"i686 release: {release} bytes with a {release_payload}-byte payload; {release_beyond} bytes beyond the "
          f"payload and the packs (target at most 400000)")
    size_map.report(os.path.join(subject.tree, "src", "installer", "TvlInstall.map"), objects=3)


def packs_of(tree):
    return sum(os.path.getsize(os.path.join(tree, "resources", name))
               for name in ("SkinPack.cdb", "InstallerImagePack.cdb", "agreement.txt"))


def hover_table(runs):
    """The hover row: our page's repaint for a hover on the install button against a repaint of the whole page,
    both painting plus presenting, medians over the starts (time_hover)."""
    def median_of(pick):
        return statistics.median(pick(whole, hover) for whole, hover in runs)

    whole_paint = median_of(lambda whole, hover: whole[1])
    whole_total = median_of(lambda whole, hover: whole[1] + whole[2])
    hover_paint = median_of(lambda whole, hover: sum(r[1] for r in hover))
    hover_total = median_of(lambda whole, hover: sum(r[1] + r[2] for r in hover))
    ratio = median_of(lambda whole, hover: sum(r[1] + r[2] for r in hover) / (whole[1] + whole[2]))
    paint_ratio = median_of(lambda whole, hover: sum(r[1] for r in hover) / whole[1])
    areas = collections.Counter(" + ".join(f"{right - left}x{bottom - top} at ({left}, {top})"
                                           for *_, (left, top, right, bottom) in hover) for _, hover in runs)
    print(f"{'wizard: hover repaint / whole-page paint':58}{ratio:>12.3f}   (target at most 0.1)")
    print(f"  (median over the starts of each start's ratio, both painting plus presenting; median ms: the hover "
          f"{hover_total / 1000:.2f}, the whole page {whole_total / 1000:.2f}; painting alone {hover_paint / 1000:.2f} "
          f"against {whole_paint / 1000:.2f}, ratio {paint_ratio:.3f}; the hover presented "
          f"{', '.join(f'{area} in {n}' for area, n in areas.most_common())} of {len(runs)} starts)")


def race_runs(output, kind="run"):
    """{label: [[installed, exit, peak, first file, last file, entry, last shortcut], ...]} of install_race's lines
    of that kind ("run" for timed runs, "marked-run" for those with phase marks)."""
    runs = collections.defaultdict(list)
    for line in output.splitlines():
        fields = line.split("\t")
        if fields[0] == kind:
            runs[fields[1]].append([float(value) for value in fields[3:]])
    return runs


def cold_runs(env, pristine, work, subject, installers, install_folder, count):
    """{label: [run fields]} of first runs: each installer is run once in a prefix cloned from pristine (booted and
    never used), count times, taking turns at going first, with the same paths as in the warm race and no phase
    marks. installers: (label, host path of the program)."""
    results = {label: [] for label, _ in installers}
    folder = f"C:\\bench\\{subject.key}"
    for sample in range(count):
        for label, source in (installers if sample % 2 == 0 else installers[::-1]):
            prefix = os.path.join(work, "cold-prefix")
            run_env = dict(unmeasured(env.env), WINEPREFIX=prefix)
            clone_prefix(pristine, prefix)
            try:
                host_folder = os.path.join(prefix, "drive_c", "bench", subject.key)
                os.makedirs(os.path.join(host_folder, label))
                shutil.copy(source, os.path.join(host_folder, label, "TvlInstall.exe"))
                shutil.copy(os.path.join(subject.tree, "bench", "install_race.exe"), host_folder)
                program = f"{folder}\\{label}\\TvlInstall.exe"
                with open(os.path.join(host_folder, "checklist.txt"), "w", encoding="utf-8") as f:
                    f.write(checklist(subject.payload_zip, program if label == "ours" else None,
                                      program if label != "ours" else None, install_folder))
                args, loader_env = wine_argv(["wine", f"{folder}\\install_race.exe", f"{folder}\\checklist.txt", "1",
                                              "0"], prefix)
                race = subprocess.run(args, env={**run_env, **loader_env}, capture_output=True, timeout=10 * 60)
                if race.returncode != 0:
                    raise RuntimeError(f"install_race ({subject.key}, {label}, first run in a new prefix) failed:\n"
                                       + race.stderr.decode("utf-8", "replace")[-3000:])
                results[label] += race_runs(race.stdout.decode("utf-8"))[label]
            finally:
                subprocess.run(["wineserver", "-k"], env=run_env, timeout=30, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
                shutil.rmtree(prefix, ignore_errors=True)
    return results


def measure(env, subject, work, options, pristine):
    """Everything measured of one build and its NSIS match, in the prefix's folder C:\bench\<key>, with fakes of the
    services that build reports to. pristine: a clone of the prefix before its first run, for the cold starts."""
    subject.check_installer()
    settings = subject.settings
    os.makedirs(work)
    home_url = settings.values["TVL_HOME_URL"]
    nsis_exe, nsis_data = make_nsis_installer(work, subject.payload_zip, home_url, subject.nsis_target)
    mui_exe, _ = make_nsis_installer(work, subject.payload_zip, home_url, subject.nsis_target, "TvlInstall-mui.exe",
                                     MUI_PAGES)
    folder = os.path.join(env.c_drive(), "bench", subject.key)
    ours = os.path.join(folder, "ours", "TvlInstall.exe")
    nsis = os.path.join(folder, "nsis", "TvlInstall.exe")
    mui = os.path.join(folder, "nsis-mui", "TvlInstall.exe")
    for source, target in ((subject.installer, ours), (nsis_exe, nsis), (mui_exe, mui)):
        os.makedirs(os.path.dirname(target))
        shutil.copy(source, target)
    for tool in ("install_race.exe", "unpack_bench.exe"):
        shutil.copy(os.path.join(subject.tree, "bench", tool), folder)
    shutil.copy(subject.payload_zip, folder)
    with open(os.path.join(folder, "checklist.txt"), "w", encoding="utf-8") as f:
        f.write(checklist(subject.payload_zip, env.windows_path(ours), env.windows_path(nsis)))
    tools = env.windows_path(folder)

    with FakeServices.from_settings(settings) as services:
        race = env.run(["wine", f"{tools}\\install_race.exe", f"{tools}\\checklist.txt", str(options.runs),
                        str(options.warm_ups), str(options.phase_runs)], timeout=60 * 60)
        if race.returncode != 0:
            raise RuntimeError(f"install_race ({subject.key}) failed:\n"
                               + race.stderr.decode("utf-8", "replace")[-3000:])
        reports = sum(1 for r in services.requests if r.service == "statistics")
        install_folder = next(line.split("\t")[1] for line in race.stdout.decode("utf-8").splitlines()
                              if line.startswith("install-folder\t"))
        cold = {"ours": [], "nsis": []}
        if options.cold_runs:
            cold = cold_runs(env, pristine, work, subject, [("ours", subject.installer), ("nsis", nsis_exe)],
                             install_folder, options.cold_runs)
        unpack = env.run(["wine", f"{tools}\\unpack_bench.exe", f"{tools}\\payload.zip", f"{tools}\\unpack",
                          str(options.unpack_runs)], timeout=30 * 60)
        if unpack.returncode != 0:
            raise RuntimeError(f"unpack_bench ({subject.key}) failed:\n"
                               + unpack.stderr.decode("utf-8", "replace")[-3000:])
        wizards, colours, marked_wizards, hovers = time_wizards(
            env, [("ours", env.windows_path(ours), [f"\\{subject.key}\\ours\\tvlinstall", "systeminfo"]),
                  ("nsis", env.windows_path(mui), [f"\\{subject.key}\\nsis-mui\\tvlinstall"])],
            options.wizard_runs, 1)
    return dict(race=race.stdout.decode("utf-8"), cold=cold, unpack=unpack.stdout.decode(), reports=reports,
                wizards=wizards, colours=colours, marked_wizards=marked_wizards, hovers=hovers,
                nsis_size=os.path.getsize(nsis_exe), nsis_data=nsis_data)


def report(subject, measured, options):
    runs = race_runs(measured["race"])
    marked_runs = race_runs(measured["race"], "marked-run")
    cold = measured["cold"]
    # marks[label][marked run index][name] = ms; a name marked again in one run gets " #2", " #3"...
    marks = {"ours": collections.defaultdict(dict), "nsis": collections.defaultdict(dict)}
    # memory[name] = [our working set KiB at that mark, one per marked run]
    memory = collections.defaultdict(list)
    install_folder = "?"
    for line in measured["race"].splitlines():
        fields = line.split("\t")
        if fields[0] == "mark":
            run_marks = marks[fields[1]][int(fields[2])]
            name, count = fields[3], 1
            while name in run_marks:
                count += 1
                name = f"{fields[3]} #{count}"
            run_marks[name] = float(fields[4])
            if fields[1] == "ours" and len(fields) > 5:
                memory[name].append(int(fields[5]))
        elif fields[0] == "install-folder":
            install_folder = fields[1]
    unpack_lines = [line.split("\t") for line in measured["unpack"].splitlines()]
    phases = phase_table(marked_runs, marks["ours"], memory)
    wizards, colours, marked_wizards = measured["wizards"], measured["colours"], measured["marked_wizards"]

    def column(label, index, of=runs):
        return statistics.median([run[index] for run in of[label]])

    packs = packs_of(subject.tree)
    payload_size = os.path.getsize(subject.payload_zip)
    ours_size = os.path.getsize(subject.installer)

    heading = (f"{subject.title} ({os.path.relpath(subject.installer, ROOT)}) against NSIS Target "
               f"{subject.nsis_target}")
    print(heading)
    print("=" * len(heading))
    print(f"Silent installs under Wine into {install_folder}: {options.runs} runs each after "
          f"{options.warm_ups} warm-ups, alternating, without phase marks; then {options.phase_runs} runs of ours "
          f"with them for the breakdown; {measured['reports']} statistics reports reached the fake service in all")
    print()
    print(f"{'':34}{'ours':>12}{'NSIS':>12}{'ours/NSIS':>12}")
    for title, index, unit in (("time until installed (median)", 0, "ms"), ("time until exit (median)", 1, "ms"),
                               ("peak working set (median)", 2, "KiB"), ("  first payload file written", 3, "ms"),
                               ("  last payload file written", 4, "ms"), ("  uninstall entry written", 5, "ms"),
                               ("  last shortcut written", 6, "ms")):
        ours_value, nsis_value = column("ours", index), column("nsis", index)
        print(f"{title + ', ' + unit:34}{ours_value:>12.1f}{nsis_value:>12.1f}{ours_value / nsis_value:>12.2f}")
    if cold["ours"] and cold["nsis"]:
        for title, index, unit in (("cold: time until installed", 0, "ms"), ("cold: time until exit", 1, "ms"),
                                   ("cold: peak working set", 2, "KiB")):
            ours_value, nsis_value = column("ours", index, cold), column("nsis", index, cold)
            print(f"{title + ', ' + unit:34}{ours_value:>12.1f}{nsis_value:>12.1f}"
                  f"{ours_value / nsis_value:>12.2f}")
        print(f"  (cold: the median of {options.cold_runs} first runs of each, every one in a new prefix cloned from "
              "the booted, never used one, taking turns at going first)")
    shown = {label: statistics.median(row[0] for row in rows) for label, rows in wizards.items()}
    held = {label: statistics.median(row[1] for row in rows) for label, rows in wizards.items()}
    print(f"{'wizard: first page on the screen, ms':34}{shown['ours']:>12.1f}{shown['nsis']:>12.1f}"
          f"{shown['ours'] / shown['nsis']:>12.2f}")
    print(f"{'wizard: peak working set, KiB':34}{held['ours']:>12.1f}{held['nsis']:>12.1f}"
          f"{held['ours'] / held['nsis']:>12.2f}")
    print(f"  (wizards: {options.wizard_runs} starts each from `wine` to the page on the screen, alternating, against an "
          f"NSIS Modern UI 2 installer's Welcome page; the colours waited for at {WATCH_POINTS}: "
          + "; ".join(f"{label} " + " ".join(f"#{c:06x}" for c in colours[label]) for label in colours) + ")")
    hover_table(measured["hovers"])
    wizard_marks = collections.defaultdict(list)
    for _, run_marks in marked_wizards:
        for name, ms in run_marks.items():
            wizard_marks[name].append(ms)
    wizard_marks["page on the screen (read from the display)"] = [row[0] for row in marked_wizards]
    print()
    print("Where our wizard's start spends its time, in starts with phase marks on (apart from the timed ones):")
    print("median ms since `wine` was started, the step since the line above, and in how many starts the mark came")
    previous = 0.0
    for name, values in sorted(wizard_marks.items(), key=lambda item: statistics.median(item[1])):
        at = statistics.median(values)
        print(f"  {name:44}{at:>9.1f}{at - previous:>+9.1f}{len(values):>5}")
        previous = at
    print()
    print("Where a silent install of ours spends its time, in the runs with phase marks on (apart from the timed")
    print("ones): median ms since just before the process was created, the step since the line above, in how many")
    print("runs the mark came (marks of base/phase_marks.h; file times) and the median working set at the mark, KiB")
    for name, at, step, count, kib in phases:
        print(f"  {name:44}{at:>9.1f}{step:>+9.1f}{count:>5}" + (f"{kib:>9.0f}" if kib is not None else ""))
    if (line := check_cost(marks["ours"], payload_size + packs)) is not None:
        print(line)
    print()
    ours_beyond, nsis_beyond = ours_size - payload_size, measured["nsis_size"] - measured["nsis_data"]
    print(f"{'size beyond the payload, bytes':34}{ours_beyond:>12}{nsis_beyond:>12}{ours_beyond / nsis_beyond:>12.2f}")
    print()
    print(f"Payload: {payload_size} bytes as ZIP (ours), {measured['nsis_data']} bytes as NSIS data; "
          f"ours also carries {packs} bytes of packs and agreement.")
    if subject is RELEASE and not options.no_release_size:
        release_size(subject)
    print()
    for fields in unpack_lines:
        if fields[0] == "unpack":
            print(f"unpack, {fields[1]:6}: median {float(fields[2]):8.1f} ms, {float(fields[3]):7.1f} MB/s")
        elif fields[0] == "unpack-ratio":
            print(f"unpack rate ours/direct: {float(fields[1]):.2f} (target at least 0.95)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=15, help="measured runs of each installer (default 15)")
    parser.add_argument("--warm-ups", type=int, default=2, help="unmeasured runs of each first (default 2)")
    parser.add_argument("--unpack-runs", type=int, default=15, help="runs of each unpack (default 15)")
    parser.add_argument("--wizard-runs", type=int, default=9,
                        help="measured starts of each wizard, and as many of ours with phase marks and with the hover "
                             "(default 9)")
    parser.add_argument("--phase-runs", type=int, default=5,
                        help="silent runs of ours with phase marks on, after the timed ones, for the breakdown "
                             "(default 5)")
    parser.add_argument("--cold-runs", type=int, default=3,
                        help="first runs of each silent installer, each in a new prefix (default 3; 0 leaves the "
                             "cold rows out)")
    parser.add_argument("--no-build", action="store_true", help="measure the trees as they are built now")
    parser.add_argument("--no-twin", action="store_true",
                        help="measure only the i686 release against NSIS x86-unicode, not the x86_64 twin against "
                             "NSIS amd64-unicode (no build/windows-x64 needed)")
    parser.add_argument("--no-release", action="store_true",
                        help="measure only the x86_64 twin against NSIS amd64-unicode (where the machine runs no 32-bit "
                             "code)")
    parser.add_argument("--no-release-size", action="store_true",
                        help="leave out the i686 release's size beyond payload and packs, and its size map")
    options = parser.parse_args()

    builds = [subject for subject, left_out in ((RELEASE, options.no_release), (TWIN, options.no_twin))
              if not left_out]
    if not builds:
        parser.error("--no-release and --no-twin leave nothing to measure")
    if not options.no_build:
        build(builds)
    # Before any thread or Wine process is started: the routing takes a mount namespace of this process.
    for subject in builds:
        route_report_hosts(subject.settings)
    work = tempfile.mkdtemp(prefix="tvl-bench-")
    measured = {}
    try:
        with WineEnv(keep_z=False) as env:
            # The prefix as booted, before anything ran in it: every cold run starts from a clone of it.
            pristine = os.path.join(work, "pristine-prefix")
            if options.cold_runs:
                env.wait_wineserver(60)
                clone_prefix(env.prefix, pristine)
            for subject in builds:
                measured[subject.key] = measure(env, subject, os.path.join(work, subject.key), options, pristine)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    for i, subject in enumerate(builds):
        if i:
            print()
            print()
        report(subject, measured[subject.key], options)
    return 0


if __name__ == "__main__":
    sys.exit(main())
