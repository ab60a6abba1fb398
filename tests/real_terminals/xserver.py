"""A headless X server for the terminals under test, and the keyboard a
player would use on it: real key presses and releases through XTEST."""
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


class XKeyboard:
    """Types into the one window titled `title`, once it is mapped. The keys
    go through XTEST to the focused window, as from a real keyboard: xterm
    drops events sent to a window directly, and a terminal that reports key
    releases sees each press and release as they happen."""

    def focus(self, title):
        def mapped():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                                   capture_output=True, text=True, timeout=waiting.COMMAND)
            return found.stdout.split()
        window = waiting.until(f"the window {title}", mapped, waiting.START)[0]
        xdotool("windowfocus", "--sync", window)

    def type(self, *events):
        """Key events in one go: ("down", key), ("up", key), ("tap", key)."""
        verbs = {"down": "keydown", "up": "keyup", "tap": "key"}
        xdotool(*[word for verb, key in events for word in (verbs[verb], "--delay", "0", key)])

    def tap(self, key):
        self.type(("tap", key))

    def press(self, *keys):
        self.type(*[("down", key) for key in keys])

    def release(self, *keys):
        self.type(*[("up", key) for key in keys])
