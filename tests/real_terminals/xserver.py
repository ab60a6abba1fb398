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


class _Xlib:
    """The few calls of libX11 and libXtst the keyboard needs, called in
    this process: a key costs no process start, so the time from a decision
    to the key on the server is the server's, not the harness's."""

    def __init__(self):
        x11 = ctypes.CDLL("libX11.so.6")
        xtst = ctypes.CDLL("libXtst.so.6")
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
        self.x11, self.xtst = x11, xtst


# xdotool's names for the modifiers in a key such as "ctrl+c".
MODIFIERS = {"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L"}


class XKeyboard:
    """Types into the one window titled `title`, once it is mapped. The keys
    go through XTEST to the focused window, as from a real keyboard: xterm
    drops events sent to a window directly, and a terminal that reports key
    releases sees each press and release as they happen."""

    xlib = None
    display = None

    def focus(self, title):
        def mapped():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                                   capture_output=True, text=True, timeout=waiting.COMMAND)
            return found.stdout.split()
        window = waiting.until(f"the window {title}", mapped, waiting.START)[0]
        xdotool("windowfocus", "--sync", window)
        if XKeyboard.xlib is None:
            XKeyboard.xlib = _Xlib()
        self.display = self.xlib.x11.XOpenDisplay(os.environ["DISPLAY"].encode())
        if not self.display:
            raise RuntimeError(f"cannot open the display {os.environ['DISPLAY']}")

    def close_keyboard(self):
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
