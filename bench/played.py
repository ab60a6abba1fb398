"""A program played in a pseudo-terminal for the measurements of
frame_cost.py: its output is fed to libvterm, a real terminal state
machine, so what the measurements look at is the screen a terminal would
show, whatever escape sequences drew it; and its cost is read from /proc."""
import ctypes
import fcntl
import os
import pty
import select
import struct
import termios
import time

ROWS, COLUMNS = 24, 80
MAZE_ROWS = 9


class _Rect(ctypes.Structure):
    _fields_ = [("start_row", ctypes.c_int), ("end_row", ctypes.c_int),
                ("start_col", ctypes.c_int), ("end_col", ctypes.c_int)]


_vterm = ctypes.CDLL("libvterm.so.0")
_vterm.vterm_new.restype = ctypes.c_void_p
_vterm.vterm_new.argtypes = [ctypes.c_int, ctypes.c_int]
_vterm.vterm_set_utf8.argtypes = [ctypes.c_void_p, ctypes.c_int]
_vterm.vterm_obtain_screen.restype = ctypes.c_void_p
_vterm.vterm_obtain_screen.argtypes = [ctypes.c_void_p]
_vterm.vterm_screen_reset.argtypes = [ctypes.c_void_p, ctypes.c_int]
_vterm.vterm_input_write.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
_vterm.vterm_screen_get_text.restype = ctypes.c_size_t
_vterm.vterm_screen_get_text.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t, _Rect]
_vterm.vterm_free.argtypes = [ctypes.c_void_p]
_vterm.vterm_output_read.restype = ctypes.c_size_t
_vterm.vterm_output_read.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]


class Played:
    """`argv` running in a pseudo-terminal of 80 by 24, its screen in libvterm.
    `read_limit` bytes per second, if given, is how fast the terminal side
    reads: a slow link. `environment` is added to the program's."""

    def __init__(self, argv, read_limit=None, environment=None):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            # The terminal is libvterm, an xterm, whatever this runs from.
            os.execve(argv[0], argv, dict(os.environ, TERM="xterm", **(environment or {})))
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        self.vt = _vterm.vterm_new(ROWS, COLUMNS)
        _vterm.vterm_set_utf8(self.vt, 1)
        self.screen = _vterm.vterm_obtain_screen(self.vt)
        _vterm.vterm_screen_reset(self.screen, 1)
        self.read_limit = read_limit
        self.received = bytearray()
        self.ended = False

    def close(self):
        try:
            os.kill(self.pid, 9)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)
        _vterm.vterm_free(self.vt)

    def pump(self, seconds):
        """Reads what arrives for `seconds`, at most read_limit bytes a second."""
        end = time.monotonic() + seconds
        while not self.ended:
            left = end - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.fd], [], [], min(left, 0.05))
            if not ready:
                continue
            chunk = 65536 if self.read_limit is None else max(1, self.read_limit // 20)
            try:
                data = os.read(self.fd, chunk)
            except OSError:
                data = b""
            if not data:
                self.ended = True
                return
            self.received += data
            _vterm.vterm_input_write(self.vt, bytes(data), len(data))
            self._answer()
            if self.read_limit is not None:
                time.sleep(len(data) / self.read_limit)

    def _answer(self):
        """Sends the program what the terminal says back, such as its answer
        to a device attributes query, as a terminal would."""
        buffer = ctypes.create_string_buffer(256)
        length = _vterm.vterm_output_read(self.vt, buffer, len(buffer))
        if length:
            os.write(self.fd, buffer.raw[:length])

    def until(self, done, seconds=30.0):
        """Reads until `done()` holds; the time it took, or None."""
        start = time.monotonic()
        while not done():
            if time.monotonic() - start > seconds or self.ended:
                return None
            self.pump(0.001)
        return time.monotonic() - start

    def row(self, row):
        buffer = ctypes.create_string_buffer(4 * COLUMNS + 1)
        length = _vterm.vterm_screen_get_text(self.screen, buffer, len(buffer),
                                              _Rect(row, row + 1, 0, COLUMNS))
        return buffer.raw[:length].decode(errors="replace")

    def player(self):
        for row in range(MAZE_ROWS):
            column = self.row(row).find("@")
            if column >= 0:
                return row, column
        return None

    def score(self):
        line = self.row(MAZE_ROWS)
        return int(line[6:].split()[0]) if line.startswith("Scor: ") else None

    def at(self, cell):
        return lambda: self.player() == cell

    def still(self, quiet=0.3, seconds=30.0):
        """Waits until "@" has not moved for `quiet` seconds of reading."""
        start = time.monotonic()
        while time.monotonic() - start < seconds and not self.ended:
            cell = self.player()
            self.pump(quiet)
            if cell is not None and self.player() == cell:
                return cell
        return None

    def type(self, keys):
        os.write(self.fd, keys)

    # ---- What the program costs, from /proc --------------------------------

    def cpu(self):
        """CPU seconds so far, to the nanosecond, with the children waited for."""
        with open(f"/proc/{self.pid}/schedstat") as schedstat:
            own = int(schedstat.read().split()[0]) / 1e9
        with open(f"/proc/{self.pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return own + (int(fields[13]) + int(fields[14])) / os.sysconf("SC_CLK_TCK")

    def _status(self, name):
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith(name + ":"):
                    return int(line.split()[1])
        return 0

    def wakeups(self):
        """Times the program was put back on a CPU: its context switches."""
        return (self._status("voluntary_ctxt_switches") +
                self._status("nonvoluntary_ctxt_switches"))

    def peak_kib(self):
        return self._status("VmHWM")

    def written(self):
        with open(f"/proc/{self.pid}/io") as io:
            for line in io:
                if line.startswith("wchar:"):
                    return int(line.split()[1])
        return 0
