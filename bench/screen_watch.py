"""When a program's first window is on an X display: mapped, and pixels of its content, read back from the
display, of the colours it settles on; and a real pointer move (XTest) to hover over a part of it. Used by
compare_with_nsis.py for the wizards; libX11 and libXtst through ctypes (Wine depends on the one, xdotool, which
the scripts install, on the other), so nothing is built for it."""

import ctypes
import ctypes.util
import time

_IS_VIEWABLE = 2
_Z_PIXMAP = 2
_ALL_PLANES = ctypes.c_ulong(0xFFFFFFFF)


class _WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class Screen:
    """One connection to the display; windows are the root's children, as Wine maps its top-level windows when
    no window manager runs."""

    def __init__(self, display):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                      ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                      ctypes.POINTER(ctypes.c_uint)]
        self.x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_WindowAttributes)]
        self.x.XGetImage.restype = ctypes.c_void_p
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XGetPixel.restype = ctypes.c_ulong
        self.x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        self.x.XDestroyImage.argtypes = [ctypes.c_void_p]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        # A window may go between listing it and asking about it; Xlib's default handler would end the process.
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self._ignore_errors = handler_type(lambda display, event: 0)
        self.x.XSetErrorHandler.argtypes = [handler_type]
        self.x.XSetErrorHandler.restype = ctypes.c_void_p
        self.x.XSetErrorHandler(self._ignore_errors)
        self.display = self.x.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError(f"cannot open the display {display}")
        self.root = self.x.XDefaultRootWindow(self.display)
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.xtest = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        self.xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                     ctypes.c_ulong]

    def move_pointer(self, x, y):
        """Moves the pointer to (x, y) of the screen as a user would: the server sends the motion to the window
        under it."""
        self.xtest.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x.XFlush(self.display)

    def viewable_windows(self, min_width, min_height):
        """(window, x, y, width, height) of the mapped top-level windows at least that large."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children = ctypes.POINTER(ctypes.c_ulong)()
        count = ctypes.c_uint()
        if not self.x.XQueryTree(self.display, self.root, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(count)):
            return []
        found = []
        try:
            for i in range(count.value):
                attributes = _WindowAttributes()
                if not self.x.XGetWindowAttributes(self.display, children[i], ctypes.byref(attributes)):
                    continue
                if (attributes.map_state == _IS_VIEWABLE and attributes.width >= min_width
                        and attributes.height >= min_height):
                    found.append((children[i], attributes.x, attributes.y, attributes.width, attributes.height))
        finally:
            if children:
                self.x.XFree(children)
        return found

    def pixel(self, x, y):
        """The colour at (x, y) of what the display shows, as 0xRRGGBB (a 24-bit TrueColor screen)."""
        image = self.x.XGetImage(self.display, self.root, x, y, 1, 1, _ALL_PLANES, _Z_PIXMAP)
        if not image:
            return None
        try:
            return self.x.XGetPixel(image, 0, 0) & 0xFFFFFF
        finally:
            self.x.XDestroyImage(image)

    def colours(self, window, points):
        _, x, y, width, height = window
        return [self.pixel(x + int(width * fx), y + int(height * fy)) for fx, fy in points]

    def wait_for_window(self, points, expected, started, timeout=30.0, poll=0.002, min_size=(300, 200)):
        """Seconds since `started` (time.perf_counter) until a mapped window at least min_size shows the
        expected colours at points (fractions of its size); with expected None, until such a window is mapped.
        Returns (seconds, window) or (None, None) when the time runs out."""
        deadline = started + timeout
        while time.perf_counter() < deadline:
            for window in self.viewable_windows(*min_size):
                if expected is None or self.colours(window, points) == expected:
                    return time.perf_counter() - started, window
            time.sleep(poll)
        return None, None
