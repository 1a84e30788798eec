#!/usr/bin/env python3
"""Drives the installer's wizard under Wine the way a person does, and looks at it the way a person does.

Input is real X input through xdotool on the display of the Wine world: the pointer is moved to a place worked
out from where the page's window is, then clicked; text is typed into whatever has the keyboard focus. What
the page shows is read from screenshots (ImageMagick's import) whose regions are compared with the artwork the
page draws there. Every wait is for a condition, with a bound; a wait that runs out raises WaitTimeout, an
AssertionError, so that a test reports it as a failure naming what did not happen.

    wizard = Wizard.start(env, "C:\\\\inst\\\\TvlInstall.exe")
    wizard.wait_welcome()
    wizard.open_options()

walk_to_finish() is the one tour through the wizard's states (welcome, options, installing, finished) that the
end-to-end test and `./scripts/run` both take, saving a screenshot of each state when asked to.
"""

import ctypes
import functools
import ntpath
import os
import struct
import subprocess
import time
from typing import NamedTuple

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.normpath(os.path.join(HERE, "..", "..", "resources"))

MAIN_CAPTION = "塔沃拉软件助手 - 安装程序"
AGREEMENT_CAPTION = "朗泊软件 -  用户协议"
EDIT_HOST_CAPTION = "langbo edit"
# The exit question and the refusal of a drive root share it.
QUESTION_CAPTION = "提示："
OVERWRITE_CAPTION = "信息："
MAIN_PROGRAM = "TvlSoftMain.exe"

# Wine 8's GDI+ draws the page's images 1:1 exactly as their files have them, but the blend of partly
# transparent pixels (the install button's rounded rim, the check box's frame) onto the page is GDI+'s own
# arithmetic, which other Wine builds and Windows do a level or a few differently, and an image drawn to a
# fractional place is resampled at its edges. So a pixel passes within a few levels a channel, and a region
# passes with a few such edge pixels beyond that. A wrong picture is far outside both: the hover image, the
# closest to the normal button, differs in over 90% of its pixels by more than this tolerance; the empty and the
# ticked box in over 90% as well.
CHANNEL_TOLERANCE = 8
MOST_DIFFERING = 0.03

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
ACCENT_GREEN = (0x00, 0x9A, 0x61)
# The default push button is the skin's button image drawn nine-slice with corners this wide.
BUTTON_SKIN_MARGIN = 6
# The progress bar's images keep their outer pixels as a frame that does not stretch with the fill.
PROGRESS_FRAME = 5
# The least share of the failure text's strip that is not the page's green: the text is there (it covers
# about a fifth of the strip; the strip is all green in every other view).
FAILURE_TEXT_INK = 0.1

POLL_SECONDS = 0.15
WINDOW_BOUND = 60
STATE_BOUND = 30
INSTALL_BOUND = 180
END_BOUND = 60


class WaitTimeout(AssertionError):
    """A condition the wizard was waited for did not come within its bound."""


def wait_until(condition, timeout, what):
    """Polls condition until it gives something true and returns that; raises WaitTimeout naming what."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise WaitTimeout(f"{what}: not within {timeout:g} s")
        time.sleep(POLL_SECONDS)


# -- places -------------------------------------------------------------------------------------------------------
class Region(NamedTuple):
    left: int
    top: int
    width: int
    height: int

    def centre(self):
        return self.left + self.width // 2, self.top + self.height // 2


class PageLayout:
    """Where the page puts its elements, relative to the main window's top-left, for a window of the given size."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        centred = (width - 148) // 2
        self.install_button = Region(centred, height - 90, 148, 39)
        self.agreement_box = Region(15, height - 32, 14, 14)
        self.agreement_link = Region(114, height - 34, 85, 20)
        self.options_button = Region(width - 85, height - 38, 70, 22)
        self.close_button = Region(width - 41, 9, 32, 28)
        # Options.
        self.install_button_b = Region(centred, height - 59, 148, 39)
        self.desktop_box = Region(width - 120, height - 57, 14, 14)
        self.quick_launch_box = Region(width - 120, height - 34, 14, 14)
        self.free_space_text = Region(15, height - 38, 130, 22)
        # Installing and after.
        self.progress_bar = Region(20, height - 70, width - 40, 20)
        self.finish_button = Region(centred, height - 90, 148, 45)
        self.quit_button = Region(centred, height - 85, 148, 45)
        self.failure_text = Region(10, height - 150, width - 20, 28)


class AgreementLayout:
    """The agreement window's parts, relative to its top-left."""

    def __init__(self, width, height):
        self.close_button = Region(width - 34, 2, 32, 28)
        # The read-only text box inside the white panel, less its scroll bar.
        self.text_box = Region(8, 34, width - 33, height - 42)
        # The first lines of text, clear of the caret at the very left.
        self.first_lines = Region(14, 36, width - 60, 40)


# -- pictures -----------------------------------------------------------------------------------------------------
def _ppm_tokens(data, count):
    """The first count header tokens of a binary PPM and the offset of its pixels."""
    tokens, at = [], 0
    while len(tokens) < count:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at) + 1
            continue
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        tokens.append(data[start:at])
    return tokens, at + 1


class Picture:
    """RGB pixels, 8 bits a channel."""

    def __init__(self, width, height, data):
        assert len(data) == width * height * 3, "pixel data does not fit the size"
        self.width, self.height, self.data = width, height, bytes(data)

    @classmethod
    def from_ppm(cls, data):
        (magic, width, height, maximum), at = _ppm_tokens(data, 4)
        if magic != b"P6" or maximum != b"255":
            raise ValueError("not an 8-bit binary PPM")
        width, height = int(width), int(height)
        return cls(width, height, data[at:at + width * height * 3])

    @classmethod
    def load(cls, path, background=WHITE):
        """An image file as it looks drawn on a plain background (its first frame, for a GIF)."""
        colour = "rgb({},{},{})".format(*background)
        out = subprocess.run(["convert", path + "[0]", "-background", colour, "-alpha", "remove", "-alpha", "off",
                              "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
        return cls.from_ppm(out)

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.data[at:at + 3])

    def crop(self, region):
        left, top, width, height = region
        if left < 0 or top < 0 or left + width > self.width or top + height > self.height:
            raise ValueError(f"{region} is not inside a {self.width} x {self.height} picture")
        rows = (self.data[((top + y) * self.width + left) * 3:((top + y) * self.width + left + width) * 3]
                for y in range(height))
        return Picture(width, height, b"".join(rows))

    def differing_fraction(self, other, tolerance=CHANNEL_TOLERANCE):
        """The share of pixels in which some channel differs from other's by more than tolerance."""
        if (self.width, self.height) != (other.width, other.height):
            raise ValueError(f"{self.width} x {self.height} against {other.width} x {other.height}")
        a, b = self.data, other.data
        differing = 0
        for at in range(0, len(a), 3):
            if (abs(a[at] - b[at]) > tolerance or abs(a[at + 1] - b[at + 1]) > tolerance
                    or abs(a[at + 2] - b[at + 2]) > tolerance):
                differing += 1
        return differing / (self.width * self.height)

    def matches(self, other, tolerance=CHANNEL_TOLERANCE, most_differing=MOST_DIFFERING):
        return self.differing_fraction(other, tolerance) <= most_differing

    def share_of(self, colour, tolerance=CHANNEL_TOLERANCE):
        """The share of pixels within tolerance of colour."""
        a = self.data
        near = 0
        for at in range(0, len(a), 3):
            if (abs(a[at] - colour[0]) <= tolerance and abs(a[at + 1] - colour[1]) <= tolerance
                    and abs(a[at + 2] - colour[2]) <= tolerance):
                near += 1
        return near / (self.width * self.height)

    def ppm(self):
        return b"P6\n%d %d\n255\n" % (self.width, self.height) + self.data

    def save(self, path):
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        subprocess.run(["convert", "ppm:-", path], input=self.ppm(), check=True)


class Artwork:
    """The installer's own images as the page shows them on its white panel."""

    def __init__(self, resources=RESOURCES):
        def load(*name):
            return Picture.load(os.path.join(resources, *name), WHITE)
        self.install_normal = load("installer_images", "01_install_button_1.png")
        self.install_hover = load("installer_images", "02_install_button_2.png")
        self.install_disabled = load("installer_images", "04_install_button_4.png")
        self.box_empty = load("installer_images", "05_select_1.gif")
        self.box_ticked = load("installer_images", "06_select_2.gif")
        self.progress_back = load("installer_images", "07_progress_back.png")
        self.progress_fore = load("installer_images", "08_progress_fore.png")
        self.button_skin = load("skin", "01_button_1.png")


@functools.lru_cache(maxsize=None)
def artwork():
    return Artwork()


# -- the X side ---------------------------------------------------------------------------------------------------
class Screen:
    """The X display of a Wine world: windows, pointer, keyboard and screenshots."""

    def __init__(self, env):
        self.env = env

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *map(str, args)], env=self.env.env, capture_output=True, text=True,
                                timeout=30)
        if check and result.returncode != 0:
            raise RuntimeError(f"xdotool {' '.join(map(str, args))} failed: {result.stderr.strip()}")
        return result.stdout

    def windows_of(self, pid):
        """The visible windows of the process pid."""
        out = self.xdotool("search", "--all", "--onlyvisible", "--pid", pid, "--name", "", check=False)
        return [int(line) for line in out.split()]

    def windows(self, name, pid=None):
        """The visible windows whose whole name is name (of the process pid when given)."""
        # --all: without it xdotool takes a window that meets any one of the conditions.
        args = ["search", "--all", "--onlyvisible"]
        if pid is not None:
            args += ["--pid", pid]
        out = self.xdotool(*args, "--name", "^" + _regex_escape(name) + "$", check=False)
        return [int(line) for line in out.split()]

    def geometry(self, window):
        """(left, top, width, height) of a window on the screen, or None when it is gone."""
        result = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(window)], env=self.env.env,
                                capture_output=True, text=True, timeout=30)
        if result.returncode != 0:
            return None
        values = dict(line.split("=", 1) for line in result.stdout.split() if "=" in line)
        try:
            return Region(int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"]))
        except KeyError:
            return None

    def click(self, x, y, button=1):
        self.xdotool("mousemove", x, y, "click", button)

    def window_icons(self, window):
        """{(width, height): [ARGB pixel, ...] row by row from the top} of the icons the window's program gave it,
        as Wine publishes them (_NET_WM_ICON); empty when it gave none."""
        result = subprocess.run(["xprop", "-id", str(window), "-notype", "32c", "_NET_WM_ICON"], env=self.env.env,
                                capture_output=True, text=True, timeout=30)
        _, equals, values = result.stdout.partition("=")
        if not equals:
            return {}
        numbers = [int(v) & 0xFFFFFFFF for v in values.replace(" ", "").strip().split(",") if v]
        icons = {}
        at = 0
        while at + 2 <= len(numbers):
            width, height = numbers[at], numbers[at + 1]
            icons[(width, height)] = numbers[at + 2:at + 2 + width * height]
            at += 2 + width * height
        return icons

    def double_click(self, x, y):
        """Two presses of the left button at (x, y), well within any double-click time."""
        self.xdotool("mousemove", x, y, "click", "--repeat", 2, "--delay", 60, 1)

    def wheel(self, x, y, notches):
        """Turns the wheel over (x, y): positive notches scroll down."""
        self.xdotool("mousemove", x, y, "click", "--repeat", abs(notches), "--delay", 50, 5 if notches > 0 else 4)

    def move_pointer(self, x, y):
        self.xdotool("mousemove", x, y)

    def size(self):
        width, height = self.xdotool("getdisplaygeometry").split()
        return int(width), int(height)

    def key(self, *keys):
        self.xdotool("key", "--clearmodifiers", *keys)

    def focus(self, window):
        """Gives window the X keyboard focus. With no window manager the focus otherwise follows the pointer, and
        a key pressed over no window of Wine's reaches no program."""
        self.xdotool("windowfocus", "--sync", window)

    def type(self, text):
        self.xdotool("type", "--clearmodifiers", "--delay", 40, text)

    def bind_characters(self, text):
        """Gives every character of text that no key of the keyboard map makes a free key of its own. xdotool would
        otherwise remap a key for such a character while typing, and a Wine program, which reads the map when it
        starts, would drop the character. So call this before starting the program that is to receive them."""
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
        x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
        x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                            ctypes.POINTER(ctypes.c_int)]
        x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                               ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
        x11.XFree.argtypes = [ctypes.c_void_p]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        display = x11.XOpenDisplay(self.env.env["DISPLAY"].encode())
        if not display:
            raise RuntimeError(f"cannot open the display {self.env.env['DISPLAY']}")
        try:
            low, high, width = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
            x11.XDisplayKeycodes(display, ctypes.byref(low), ctypes.byref(high))
            count = high.value - low.value + 1
            mapping = x11.XGetKeyboardMapping(display, low.value, count, ctypes.byref(width))
            rows = [[mapping[i * width.value + j] for j in range(width.value)] for i in range(count)]
            x11.XFree(mapping)
            present = {keysym for row in rows for keysym in row}
            # Latin-1 characters are their own keysyms; the others are 0x01000000 plus their code point.
            wanted = []
            for keysym in (ord(c) if 0x20 <= ord(c) <= 0xFF else 0x01000000 + ord(c) for c in text):
                if keysym not in present and keysym not in wanted:
                    wanted.append(keysym)
            free = [low.value + i for i, row in enumerate(rows) if not any(row)]
            if len(free) < len(wanted):
                raise RuntimeError("no free keys left for the characters to type")
            for keysym, code in zip(wanted, free):
                x11.XChangeKeyboardMapping(display, code, 1, (ctypes.c_ulong * 1)(keysym), 1)
            x11.XSync(display, 0)
        finally:
            x11.XCloseDisplay(display)

    def capture(self, region):
        """A screenshot of a region of the screen."""
        left, top, width, height = region
        out = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{left}+{top}", "+repage",
                              "-depth", "8", "ppm:-"], env=self.env.env, capture_output=True, check=True,
                             timeout=30).stdout
        return Picture.from_ppm(out)


def _regex_escape(text):
    # xdotool matches names as POSIX extended regular expressions.
    return "".join("\\" + c if c in ".^$*+?()[]{}|\\" else c for c in text)


# -- processes ----------------------------------------------------------------------------------------------------
def wine_processes(env, name):
    """Pids of the live processes of this Wine world whose command line names the program name."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                command = f.read()
            with open(f"/proc/{entry}/environ", "rb") as f:
                environment = f.read().split(b"\0")
            with open(f"/proc/{entry}/stat", "rb") as f:
                state = f.read().rsplit(b")", 1)[1].split()[0]
        except OSError:
            continue
        if state == b"Z" or name.lower().encode() not in command.lower():
            continue
        if b"WINEPREFIX=" + env.prefix.encode() in environment:
            found.append(int(entry))
    return found


# -- the wizard ---------------------------------------------------------------------------------------------------
class Agreement(NamedTuple):
    """An open agreement window: its X window and where it is."""
    window: int
    place: Region
    layout: AgreementLayout


class Wizard:
    """One installer process with its page on the screen. evidence: a folder for a screenshot of the whole screen
    whenever a wait runs out, named in the failure."""

    def __init__(self, env, proc, exe, evidence=None):
        self.env = env
        self.proc = proc
        self.exe = exe
        self.evidence = evidence
        self.screen = Screen(env)
        self.window = None
        self.place = None
        self.page = None

    @classmethod
    def start(cls, env, exe, *args, evidence=None, timeout=WINDOW_BOUND):
        """Starts the installer (a Windows path inside the prefix) and waits for its page to be on the screen."""
        # What Wine itself says (a loader or server trouble) goes beside the evidence screenshots.
        output = subprocess.DEVNULL
        if evidence:
            os.makedirs(evidence, exist_ok=True)
            output = open(os.path.join(evidence, "wine.log"), "ab")
        try:
            proc = env.popen(["wine", exe, *args], stdout=output, stderr=output)
        finally:
            if output is not subprocess.DEVNULL:
                output.close()
        wizard = cls(env, proc, exe, evidence)
        try:
            wizard.window = wizard.wait_for_window(MAIN_CAPTION, timeout)
            wizard.place = wizard.screen.geometry(wizard.window)
            wizard.page = PageLayout(wizard.place.width, wizard.place.height)
        except BaseException:
            wizard.kill()
            raise
        return wizard

    # -- waiting
    def wait(self, condition, what, timeout=STATE_BOUND, while_running=True):
        """wait_until, failing at once when the installer ends (while_running), and leaving a screenshot of the
        screen in the evidence folder when the bound runs out."""
        def check():
            if while_running and not self.alive():
                raise AssertionError(f"{what}: the installer ended (exit code {self.proc.returncode}) first")
            return condition()
        try:
            return wait_until(check, timeout, what)
        except WaitTimeout as e:
            raise WaitTimeout(f"{e}{self.leave_evidence(what)}") from None

    def leave_evidence(self, what):
        if not self.evidence:
            return ""
        name = "".join(c if c.isalnum() else "_" for c in what)[:60] + f"-{time.monotonic_ns()}.png"
        path = os.path.join(self.evidence, name)
        try:
            width, height = self.screen.size()
            self.screen.capture(Region(0, 0, width, height)).save(path)
        except (OSError, subprocess.SubprocessError, ValueError):
            return ""
        return f" (the screen then: {path})"

    # -- the process
    def alive(self):
        return self.proc.poll() is None

    def wait_ended(self, timeout=END_BOUND, what="the installer ending"):
        """Waits for the installer process to end; gives its exit code."""
        self.wait(lambda: self.proc.poll() is not None, what, timeout, while_running=False)
        return self.proc.returncode

    def kill(self):
        if self.alive():
            self.env.stop_process(self.proc, 0)

    # -- windows
    def pids(self):
        """The installer's processes: the one started, and any of this prefix running the installer's program.
        A loader of the other machine type would run the program as a second process, whose windows then
        carry that process's pid."""
        program = ntpath.basename(self.exe)
        return [self.proc.pid, *(pid for pid in wine_processes(self.env, program) if pid != self.proc.pid)]

    def windows_named(self, caption):
        if not self.alive():
            return []
        return [window for pid in self.pids() for window in self.screen.windows(caption, pid)]

    def wait_for_window(self, caption, timeout=WINDOW_BOUND):
        """Waits for a visible window of the installer with the caption; gives its id."""
        return self.wait(lambda: (self.windows_named(caption) or [None])[0], f"a window {caption!r} of the installer",
                         timeout)

    def wait_window_gone(self, window, what, timeout=STATE_BOUND):
        def gone():
            return all(window not in self.screen.windows_of(pid) for pid in self.pids())
        self.wait(gone, what, timeout, while_running=False)

    # -- looking
    def to_screen(self, region, origin=None):
        origin = origin or self.place
        return Region(origin.left + region.left, origin.top + region.top, region.width, region.height)

    def shot(self):
        """The whole page as it is on the screen now."""
        return self.screen.capture(self.place)

    def look(self, region, origin=None):
        return self.screen.capture(self.to_screen(region, origin))

    def wait_for_picture(self, region, picture, what, timeout=STATE_BOUND, origin=None):
        """Waits until the region shows picture within the tolerances."""
        last = []

        def shows():
            last[:] = [self.look(region, origin).differing_fraction(picture)]
            return last[0] <= MOST_DIFFERING
        try:
            self.wait(shows, what, timeout)
        except WaitTimeout as e:
            raise WaitTimeout(f"{e}; at the last look {last[0]:.1%} of its pixels differed") from None

    def wait_for_look(self, region, judge, what, timeout=STATE_BOUND, origin=None):
        """Waits until judge(picture of the region) holds; gives that picture."""
        def check():
            now = self.look(region, origin)
            return now if judge(now) else None
        return self.wait(check, what, timeout)

    def wait_steady(self, region, judge, what, timeout=STATE_BOUND, origin=None):
        """Waits until the region looks the same at two looks in a row and judge holds; gives that picture. For a
        picture to compare with later, taken when painting is over."""
        last = []

        def steady():
            now = self.look(region, origin)
            done = bool(last) and now.data == last[0].data and judge(now)
            last[:] = [now]
            return now if done else None
        return self.wait(steady, what, timeout)

    def shows_button(self, region):
        """Whether a skinned push button fills region: its four corners are those of the skin's button image."""
        return corners_match(self.look(region), artwork().button_skin, BUTTON_SKIN_MARGIN)

    # -- acting
    def park_pointer(self):
        """Moves the pointer off the page, so that nothing on it shows its hover look."""
        width, height = self.screen.size()
        self.screen.move_pointer(width - 1, height - 1)

    def click(self, region, origin=None, park=True):
        x, y = self.to_screen(region, origin).centre()
        self.screen.click(x, y)
        if park:
            self.park_pointer()

    def double_click(self, region, origin=None):
        self.screen.double_click(*self.to_screen(region, origin).centre())
        self.park_pointer()

    def type(self, text):
        self.screen.type(text)

    def key(self, *keys):
        """Presses keys for the window under the pointer, where the X focus is when no window has it."""
        self.screen.key(*keys)

    def answer(self, window, key):
        """Answers a message box with a key (Return for its default button, Escape for Cancel)."""
        self.screen.focus(window)
        self.screen.key(key)

    # -- the page's states
    def wait_welcome(self):
        art = artwork()
        self.park_pointer()
        self.wait_for_picture(self.page.install_button, art.install_normal, "the install button in its normal look")
        self.wait_for_picture(self.page.agreement_box, art.box_ticked, "the agreement box ticked")

    def open_options(self):
        self.click(self.page.options_button)
        self.wait_for_window(EDIT_HOST_CAPTION, STATE_BOUND)
        art = artwork()
        self.wait_for_picture(self.page.install_button_b, art.install_normal, "the options' install button")
        self.wait_for_picture(self.page.desktop_box, art.box_ticked, "the desktop shortcut box ticked")
        self.wait_for_picture(self.page.quick_launch_box, art.box_ticked, "the quick launch box ticked")

    def type_folder(self, folder):
        """Puts folder into the folder box as a person does: a click into it, the old text selected, typing."""
        box = self.windows_named(EDIT_HOST_CAPTION)
        if not box:
            raise AssertionError("no folder box on the screen")
        place = self.screen.geometry(box[0])
        self.screen.click(*place.centre())
        self.key("End", "shift+Home")
        self.type(folder)

    def progress(self):
        """How far the progress bar is filled (0 to 1), or None when no progress bar is there."""
        return progress_share(self.look(self.page.progress_bar))

    def wait_installing(self, watch=None):
        """Waits for the progress bar in place of the options; gives how far it is. watch() is called at each look."""
        def shown():
            if watch:
                watch()
            share = self.progress()
            return share is not None and (share,)
        return self.wait(shown, "the progress bar")[0]

    def wait_progress_beyond(self, share, timeout=INSTALL_BOUND, watch=None):
        """Waits for the bar to be filled further than share; watch() is called at each look."""
        def further():
            if watch:
                watch()
            now = self.progress()
            return now is not None and now > share and (now,)
        return self.wait(further, f"the progress bar past {share:.0%}", timeout)[0]

    def finished(self):
        return self.progress() is None and self.shows_button(self.page.finish_button)

    def wait_finished(self, timeout=INSTALL_BOUND, watch=None):
        """Waits for the finished view: the bar gone, the "立即体验" button in its place."""
        def check():
            if watch:
                watch()
            return self.finished()
        self.wait(check, "the finished view", timeout)

    def wait_failed(self, timeout=INSTALL_BOUND):
        """Waits for the failed view: the failure text on the green, the "关闭" button below."""
        def check():
            text = self.look(self.page.failure_text)
            return (self.progress() is None and 1 - text.share_of(ACCENT_GREEN) >= FAILURE_TEXT_INK
                    and self.shows_button(self.page.quit_button))
        self.wait(check, "the failed view", timeout)

    # -- the agreement window
    def open_agreement(self):
        self.click(self.page.agreement_link)
        window = self.wait_for_window(AGREEMENT_CAPTION, STATE_BOUND)
        place = self.screen.geometry(window)
        return Agreement(window, place, AgreementLayout(place.width, place.height))

    def close_agreement(self, agreement):
        self.click(agreement.layout.close_button, agreement.place)
        self.wait_window_gone(agreement.window, "the agreement window closing")


def icon_file_images(path):
    """{size: [ARGB pixel, ...] row by row from the top} of the 32-bit bitmap images of an icon file (the PNG one
    of 256 pixels left out)."""
    with open(path, "rb") as f:
        data = f.read()
    _, _, count = struct.unpack_from("<HHH", data, 0)
    images = {}
    for index in range(count):
        width, _, _, _, _, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * index)
        if width == 0 or bits != 32:
            continue
        header = struct.unpack_from("<I", data, offset)[0]
        rows = []
        for row in range(width):
            start = offset + header + row * width * 4
            rows.append([b | g << 8 | r << 16 | a << 24
                         for b, g, r, a in struct.iter_unpack("<BBBB", data[start:start + width * 4])])
        images[width] = [pixel for row in reversed(rows) for pixel in row]
    return images


def icon_matches(shown, made, tolerance=6):
    """Whether two lists of ARGB pixels are the same icon: alpha alike everywhere, colour alike where a pixel is
    more than faintly there (the system may premultiply a faint pixel's colour away)."""
    if len(shown) != len(made):
        return False
    for a, b in zip(shown, made):
        if abs((a >> 24) - (b >> 24)) > tolerance:
            return False
        if (b >> 24) >= 0x40 and any(abs((a >> s & 0xFF) - (b >> s & 0xFF)) > tolerance for s in (0, 8, 16)):
            return False
    return True


def corners_match(picture, skin, margin):
    """Whether the margin x margin corners of picture are those of a nine-slice skin image drawn to its size."""
    for x, y in ((0, 0), (1, 0), (0, 1), (1, 1)):
        corner = Region(x * (picture.width - margin), y * (picture.height - margin), margin, margin)
        skin_corner = Region(x * (skin.width - margin), y * (skin.height - margin), margin, margin)
        if not picture.crop(corner).matches(skin.crop(skin_corner)):
            return False
    return True


def progress_share(bar):
    """How far a picture of the progress bar is filled (0 to 1), judged along its middle row inside the bar's
    frame; None when that row is not all fill and track, as when the bar is not there."""
    art = artwork()
    fore = art.progress_fore.pixel(art.progress_fore.width // 2, art.progress_fore.height // 2)
    back = art.progress_back.pixel(art.progress_back.width // 2, art.progress_back.height // 2)
    row = [bar.pixel(x, bar.height // 2) for x in range(PROGRESS_FRAME, bar.width - PROGRESS_FRAME)]
    filled = [near(p, fore) for p in row]
    if not all(f or near(p, back) for f, p in zip(filled, row)):
        return None
    return sum(filled) / len(row)


def near(a, b, tolerance=CHANNEL_TOLERANCE):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


# -- the tour -----------------------------------------------------------------------------------------------------
TOUR_STATES = ("welcome", "options", "installing", "finished")


def walk_to_finish(wizard, folder=None, screenshots=None, overwrite=False, log=None):
    """Takes the wizard from its welcome view through the options (typing folder there when given) and the
    install to the finished view, checking each state as it comes. With screenshots (a folder), the page of each
    state is saved there as <state>.png. overwrite: answer Yes when the installer asks whether to install over
    an earlier installation. Gives {state: path} of the screenshots saved."""
    saved = {}

    def keep(state):
        if screenshots:
            path = os.path.join(screenshots, state + ".png")
            wizard.shot().save(path)
            saved[state] = path
            if log:
                log(f"{state}: {path}")

    def answer_overwrite():
        if overwrite:
            for window in wizard.windows_named(OVERWRITE_CAPTION):
                wizard.answer(window, "Return")
                wizard.wait_window_gone(window, "the overwrite question going")

    wizard.wait_welcome()
    keep("welcome")
    wizard.open_options()
    keep("options")
    if folder:
        wizard.type_folder(folder)
    wizard.click(wizard.page.install_button_b)
    # Over an earlier installation the question comes as the bar appears, before it moves.
    share = wizard.wait_installing(watch=answer_overwrite)
    keep("installing")
    wizard.wait_progress_beyond(share, watch=answer_overwrite)
    wizard.wait_finished()
    keep("finished")
    return saved
