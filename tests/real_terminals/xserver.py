"""A headless X server for the terminals under test, and the keyboard a
player would use on it: real key presses and releases through XTEST."""
import ctypes
import os
import select
import subprocess
import time

import waiting


class Xvfb:
    """Xvfb on a display number it picks itself among the free ones."""

    def __enter__(self):
        # A held key repeats every 10 ms after 250 ms, faster than the
        # usual 40 ms after 660 ms, as on a quick keyboard: the last repeat
        # before a release then most often reaches the game in the same
        # 50 ms frame as the release, the case a held-key check is after.
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp", "-noreset", "-ardelay", "250", "-arinterval", "10"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        os.close(write_end)
        try:
            number = b""
            deadline = time.monotonic() + waiting.START
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([read_end], [], [], left)[0]:
                    raise RuntimeError("Xvfb did not say which display it took")
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise RuntimeError("Xvfb quit before it took a display")
                number += chunk
        except BaseException:
            self.__exit__()
            raise
        finally:
            os.close(read_end)
        self.display = ":" + number.decode().strip()
        return self

    def __exit__(self, *_):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True,
                          timeout=waiting.COMMAND).stdout


class _XImage(ctypes.Structure):
    """The head of Xlib's XImage, as far as the pixels."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class _ShmSegmentInfo(ctypes.Structure):
    _fields_ = [("shmseg", ctypes.c_ulong), ("shmid", ctypes.c_int),
                ("shmaddr", ctypes.c_void_p), ("readOnly", ctypes.c_int)]


_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
Z_PIXMAP = 2
IPC_PRIVATE, IPC_CREAT, IPC_RMID = 0, 0o1000, 0
ALL_PLANES = 0xFFFFFFFF
PROP_MODE_REPLACE = 0
NORMAL_STATE = 1


class _Xlib:
    """The few calls of libX11, libXtst and libXext the keyboard and the
    reading of a window need, called in this process: a key costs no
    process start, so the time from a decision to the key on the server is
    the server's, not the harness's."""

    def __init__(self):
        x11 = ctypes.CDLL("libX11.so.6")
        xtst = ctypes.CDLL("libXtst.so.6")
        xext = ctypes.CDLL("libXext.so.6")
        libc = ctypes.CDLL(None, use_errno=True)
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x11.XStringToKeysym.restype = ctypes.c_ulong
        x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                           ctypes.c_ulong]
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XGetImage.restype = ctypes.POINTER(_XImage)
        x11.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
        x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + \
            [ctypes.POINTER(ctypes.c_ulong)] + [ctypes.POINTER(ctypes.c_int)] * 2 + \
            [ctypes.POINTER(ctypes.c_uint)] * 4
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                        ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                        ctypes.c_void_p, ctypes.c_int]
        # Xlib's own handler ends the whole process on any error, such as
        # reading a window that has just gone: the call that failed says so
        # instead.
        x11.XDefaultScreen.argtypes = [ctypes.c_void_p]
        x11.XDefaultVisual.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XDefaultVisual.restype = ctypes.c_void_p
        x11.XDefaultDepth.argtypes = [ctypes.c_void_p, ctypes.c_int]
        xext.XShmQueryExtension.argtypes = [ctypes.c_void_p]
        xext.XShmCreateImage.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint,
                                         ctypes.c_int, ctypes.c_char_p,
                                         ctypes.POINTER(_ShmSegmentInfo), ctypes.c_uint,
                                         ctypes.c_uint]
        xext.XShmCreateImage.restype = ctypes.POINTER(_XImage)
        xext.XShmAttach.argtypes = [ctypes.c_void_p, ctypes.POINTER(_ShmSegmentInfo)]
        xext.XShmDetach.argtypes = [ctypes.c_void_p, ctypes.POINTER(_ShmSegmentInfo)]
        xext.XShmGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_XImage),
                                      ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
        libc.shmget.argtypes = [ctypes.c_int, ctypes.c_size_t, ctypes.c_int]
        libc.shmat.argtypes = [ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
        libc.shmat.restype = ctypes.c_void_p
        libc.shmdt.argtypes = [ctypes.c_void_p]
        libc.shmctl.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_void_p]
        # Xlib's own handler ends the whole process on any error, such as
        # reading a window that has just gone: the errors are counted here,
        # and the call that failed says so.
        self.errors = 0

        def count(display, event):
            self.errors += 1
            return 0
        x11.XSetErrorHandler.argtypes = [_ERROR_HANDLER]
        self.error_handler = _ERROR_HANDLER(count)
        x11.XSetErrorHandler(self.error_handler)
        self.x11, self.xtst, self.xext, self.libc = x11, xtst, xext, libc


class WindowImage:
    """Reads a window's pixels as the X server holds them, what a player
    sees. Through shared memory (MIT-SHM) where the server offers it: the
    server then writes the pixels where this process reads them, a tenth
    of a millisecond for a terminal's window, where sending them over the
    connection takes several, and a read must keep up with frames that
    show for 50 ms."""

    def __init__(self, xlib, display, window):
        self.xlib, self.display, self.window = xlib, display, window
        self.shared = None  # the image in shared memory, for one size of window
        self.size = None
        self.sharing = bool(xlib.xext.XShmQueryExtension(display))

    def geometry(self):
        root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        width, height, border, depth = (ctypes.c_uint() for _ in range(4))
        if not self.xlib.x11.XGetGeometry(self.display, self.window, ctypes.byref(root),
                                          ctypes.byref(x), ctypes.byref(y),
                                          ctypes.byref(width), ctypes.byref(height),
                                          ctypes.byref(border), ctypes.byref(depth)):
            raise OSError(f"the window {self.window:#x} has gone")
        return width.value, height.value

    def share(self, width, height):
        """An image in shared memory the size of the window, or None where
        the server cannot fill one."""
        x11, xext, libc = self.xlib.x11, self.xlib.xext, self.xlib.libc
        screen = x11.XDefaultScreen(self.display)
        info = _ShmSegmentInfo()
        image = xext.XShmCreateImage(self.display, x11.XDefaultVisual(self.display, screen),
                                     x11.XDefaultDepth(self.display, screen), Z_PIXMAP, None,
                                     ctypes.byref(info), width, height)
        if not image:
            return None
        size = image.contents.bytes_per_line * height
        info.shmid = libc.shmget(IPC_PRIVATE, size, IPC_CREAT | 0o600)
        if info.shmid < 0:
            self.xlib.x11.XDestroyImage(image)
            return None
        info.shmaddr = libc.shmat(info.shmid, None, 0)
        image.contents.data = info.shmaddr
        errors = self.xlib.errors
        attached = xext.XShmAttach(self.display, ctypes.byref(info))
        x11.XSync(self.display, False)
        # Marked for removal at once: it goes when both sides let go of
        # it, however this process ends.
        libc.shmctl(info.shmid, IPC_RMID, None)
        if not attached or self.xlib.errors != errors:
            libc.shmdt(ctypes.c_void_p(info.shmaddr))
            image.contents.data = None
            x11.XDestroyImage(image)
            return None
        return image, info, size

    def release(self):
        if self.shared:
            image, info, _ = self.shared
            self.xlib.xext.XShmDetach(self.display, ctypes.byref(info))
            self.xlib.x11.XSync(self.display, False)
            self.xlib.libc.shmdt(ctypes.c_void_p(info.shmaddr))
            image.contents.data = None
            self.xlib.x11.XDestroyImage(image)
        self.shared = None

    def read(self):
        """The window's width and height, and its rows of pixels, 4 bytes a
        pixel: blue, green, red and one unused."""
        width, height = self.geometry()
        if self.sharing and self.size != (width, height):
            self.release()
            self.size = width, height
            self.shared = self.share(width, height)
            self.sharing = self.shared is not None
        if self.sharing:
            image, _, size = self.shared
            errors = self.xlib.errors
            if not self.xlib.xext.XShmGetImage(self.display, self.window, image, 0, 0,
                                               ALL_PLANES) or self.xlib.errors != errors:
                raise OSError(f"the window {self.window:#x} could not be read")
            return width, height, self.rows(image.contents, width, height)
        image = self.xlib.x11.XGetImage(self.display, self.window, 0, 0, width, height,
                                        ALL_PLANES, Z_PIXMAP)
        if not image:
            raise OSError(f"the window {self.window:#x} could not be read")
        try:
            return width, height, self.rows(image.contents, width, height)
        finally:
            self.xlib.x11.XDestroyImage(image)

    @staticmethod
    def rows(head, width, height):
        if head.bits_per_pixel != 32:
            raise OSError(f"{head.bits_per_pixel} bits a pixel, not 32")
        line = head.bytes_per_line
        data = ctypes.string_at(head.data, line * height)
        return [data[i * line : i * line + width * 4] for i in range(height)]


# xdotool's names for the modifiers in a key such as "ctrl+c".
MODIFIERS = {"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L"}


class XKeyboard:
    """Types into the one window titled `title`, once it is mapped. The keys
    go through XTEST to the focused window, as from a real keyboard: xterm
    drops events sent to a window directly, and a terminal that reports key
    releases sees each press and release as they happen."""

    xlib = None
    display = None
    window = None
    image = None

    def focus(self, title):
        def mapped():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                                   capture_output=True, text=True, timeout=waiting.COMMAND)
            return found.stdout.split()
        window = waiting.until(f"the window {title}", mapped, waiting.START)[0]
        if XKeyboard.xlib is None:
            XKeyboard.xlib = _Xlib()
        self.display = self.xlib.x11.XOpenDisplay(os.environ["DISPLAY"].encode())
        if not self.display:
            raise RuntimeError(f"cannot open the display {os.environ['DISPLAY']}")
        self.window = int(window)
        self.mapped()
        xdotool("windowfocus", "--sync", window)

    def mapped(self):
        """What the terminal's window needs once mapped, before the focus."""

    def mark_normal(self):
        """Does what a window manager does to a window it takes on: sets its
        WM_STATE to NormalState. There is no window manager here."""
        x11 = self.xlib.x11
        atom = x11.XInternAtom(self.display, b"WM_STATE", False)
        state = (ctypes.c_ulong * 2)(NORMAL_STATE, 0)  # no icon window
        x11.XChangeProperty(self.display, self.window, atom, atom, 32, PROP_MODE_REPLACE,
                            state, 2)
        x11.XSync(self.display, False)

    def pixels(self):
        """The focused window's pixels: see WindowImage.read."""
        if self.image is None:
            self.image = WindowImage(self.xlib, self.display, self.window)
        return self.image.read()

    def close_keyboard(self):
        if self.image is not None:
            self.image.release()
            self.image = None
        if self.display:
            self.xlib.x11.XCloseDisplay(self.display)
            self.display = None

    def keycodes(self, key):
        names = [MODIFIERS.get(name, name) for name in key.split("+")]
        codes = [self.xlib.x11.XKeysymToKeycode(self.display,
                                                self.xlib.x11.XStringToKeysym(name.encode()))
                 for name in names]
        if 0 in codes:
            raise ValueError(f"no key on the X keyboard for {key!r}")
        return codes

    def type(self, *events):
        """Key events in one go: ("down", key), ("up", key), ("tap", key).
        It returns once the X server has taken them."""
        fake = self.xlib.xtst.XTestFakeKeyEvent
        for verb, key in events:
            codes = self.keycodes(key)
            if verb in ("down", "tap"):
                for code in codes:
                    fake(self.display, code, True, 0)
            if verb in ("up", "tap"):
                for code in reversed(codes):
                    fake(self.display, code, False, 0)
        self.xlib.x11.XSync(self.display, False)

    def tap(self, key):
        self.type(("tap", key))

    def press(self, *keys):
        self.type(*[("down", key) for key in keys])

    def release(self, *keys):
        self.type(*[("up", key) for key in keys])
