"""The terminals that live inside a server process: tmux and GNU screen,
each started detached with a server of its own, typed into and read through
its own commands; and mosh, whose client is seen in a tmux pane."""
import fcntl
import os
import re
import select
import signal
import struct
import subprocess
import termios
import threading
import time

import session
import waiting
from checks import LastFrame, NoScrollback

# What each multiplexer sends for a key name.
SCREEN_KEYS = {"Up": "\033[A", "Down": "\033[B", "Right": "\033[C", "Left": "\033[D",
               "ctrl+c": "\003", "l": "l", "h": "h", "shift+l": "L", "shift+h": "H"}
# F12 as xterm sends it, which the client's terminal stands for.
COPY_KEY = b"\033[24~"
TMUX_KEYS = {"Up": "Up", "Down": "Down", "Right": "Right", "Left": "Left", "ctrl+c": "C-c",
             "ctrl+l": "C-l", "l": "l", "h": "h", "shift+l": "L", "shift+h": "H"}


def run(command, env, **options):
    return subprocess.run(command, env=env, check=True, capture_output=True, text=True,
                          timeout=waiting.COMMAND, **options).stdout


class Tmux:
    """tmux with its default options (no configuration file): among them
    scroll-on-clear, which keeps a cleared screen in the history. It is
    typed into and read through a client attached in control mode, kept
    for the whole game: a command costs no process start, so that a frame
    that shows for 50 ms can be seen and answered in time."""

    name = "tmux"
    reports_releases = False
    known = {}  # see x_terminals.XTerminal
    # Its window can be resized by command, as the checks of a shrink and
    # grow in one go need.
    resizes = True

    def start(self, folder, argv):
        self.env = {key: value for key, value in os.environ.items() if key != "TMUX"}
        self.env["TMUX_TMPDIR"] = folder
        self.tmux = ["tmux", "-f", "/dev/null", "-L", "labirint"]
        run([*self.tmux, "new-session", "-d", "-x", str(session.COLUMNS),
             "-y", str(session.LINES), "--", *argv], self.env)
        self.started = True
        # The client neither sizes the window nor gets the pane's output:
        # it only asks.
        self.control = subprocess.Popen(
            [*self.tmux, "-C", "attach-session", "-f", "no-output,ignore-size"], env=self.env,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.unread = b""

    def command(self, *commands):
        """The output of the last of `commands`, sent through the control
        client on one line, so that tmux runs them all before anything
        else: each answers in a block of its own."""
        line = " ; ".join(commands)
        self.control.stdin.write(line.encode() + b"\n")
        self.control.stdin.flush()
        output = None
        blocks = 0
        deadline = time.monotonic() + waiting.COMMAND
        while True:
            while b"\n" not in self.unread:
                left = deadline - time.monotonic()
                out = self.control.stdout.fileno()
                if left <= 0 or not select.select([out], [], [], left)[0]:
                    raise waiting.Timeout(f"tmux did not answer {line!r}")
                chunk = os.read(out, 65536)
                if not chunk:
                    raise subprocess.SubprocessError(f"tmux's control client quit at {line!r}")
                self.unread += chunk
            text, self.unread = self.unread.split(b"\n", 1)
            text = text.decode("utf-8", "replace")
            # The output of a command this client sent is framed by %begin
            # and %end (or %error) lines whose flags, their last field, are
            # 1; notifications and the attach's own block come in between.
            guard = text.split()
            if guard[:1] == ["%begin"] and guard[3:4] == ["1"]:
                output = []
            elif output is not None and guard[:1] in (["%end"], ["%error"]) and \
                    guard[3:4] == ["1"]:
                if guard[0] == "%error":
                    raise subprocess.SubprocessError(f"tmux: {line}: {' '.join(output)}")
                blocks += 1
                if blocks == len(commands):
                    return output
                output = None
            elif output is not None:
                output.append(text)

    def tap(self, key):
        self.command(f"send-keys {TMUX_KEYS[key]}")

    def screen(self):
        return self.command("capture-pane -p")

    def scrollback(self):
        return int(self.command("display-message -p '#{history_size}'")[0])

    def stop(self):
        if getattr(self, "started", False):
            subprocess.run([*self.tmux, "kill-server"], env=self.env, capture_output=True,
                           timeout=waiting.COMMAND)
            self.started = False
        control = getattr(self, "control", None)
        if control is not None:
            # The server's end ends the client.
            control.stdin.close()
            control.wait(timeout=waiting.COMMAND)
            control.stdout.close()
            self.control = None


class Screen:
    """GNU screen with Debian's /etc/screenrc and the suite's screenrc,
    which turns the alternate screen on (see there why). It is typed into
    through a client attached on a terminal of the harness's own, as a user
    types into the terminal screen runs in, and its screen copied at a key
    typed there: `screen -X` starts a process per command, most of a
    frame's 50 ms on a busy machine."""

    name = "screen"
    reports_releases = False
    known = {}  # see x_terminals.XTerminal
    client = None

    def start(self, folder, argv):
        self.env = dict(os.environ, SCREENDIR=os.path.join(folder, "screen"))
        os.mkdir(self.env["SCREENDIR"], 0o700)
        self.copy = os.path.join(folder, "hardcopy")
        self.screen_ = ["screen", "-S", "labirint"]
        # screen's -dm returns at once, while the session starts.
        run(["screen", "-c", os.path.join(session.HERE, "screenrc"), "-dmS", "labirint",
             *argv], self.env)
        self.started = True
        waiting.until("GNU screen's session", self.answers, waiting.START)
        self.attach()

    def attach(self):
        self.keyboard, client_side = os.openpty()
        fcntl.ioctl(client_side, termios.TIOCSWINSZ,
                    struct.pack("HHHH", session.LINES, session.COLUMNS, 0, 0))
        self.client = subprocess.Popen(
            [*self.screen_, "-x"], stdin=client_side, stdout=client_side, stderr=client_side,
            env=dict(self.env, TERM="xterm"), start_new_session=True,
            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(client_side)
        self.drawn = threading.Event()
        # What screen draws on this terminal is not looked at, but must be
        # read, or screen would wait for room to draw more.
        self.drain = threading.Thread(target=self.read_display, daemon=True)
        self.drain.start()
        waiting.until("GNU screen's attached client drawing", self.drawn.is_set, waiting.START)
        # The screen is copied at a key typed on the client, which screen
        # keeps from the program, as xterm's is: `screen -X hardcopy`
        # would start a process per read. Each copy shows a message on the
        # client's terminal, and screen holds the program's output while a
        # message shows, a second by default: none is held here.
        self.command("msgminwait", "0")
        self.command("msgwait", "0")
        self.command("bindkey", COPY_KEY.decode(), "hardcopy", self.copy)

    def read_display(self):
        while True:
            try:
                if not os.read(self.keyboard, 65536):
                    return
            except OSError:  # the client has gone, and its terminal with it
                return
            self.drawn.set()

    def answers(self):
        """True once the session has dealt with every command sent before:
        a query goes through the same queue and waits for its answer."""
        return subprocess.run([*self.screen_, "-Q", "number"], env=self.env,
                              capture_output=True, timeout=waiting.COMMAND).returncode == 0

    def command(self, *args):
        run([*self.screen_, "-X", *args], self.env)

    def tap(self, key):
        os.write(self.keyboard, SCREEN_KEYS[key].encode())

    def hardcopy(self):
        """The scrollback, then the screen, every line of it."""
        if os.path.exists(self.copy):
            os.remove(self.copy)
        self.command("hardcopy", "-h", self.copy)
        waiting.until("GNU screen's hardcopy",
                      lambda: self.answers() and os.path.exists(self.copy), waiting.COMMAND)
        with open(self.copy, encoding="utf-8", errors="replace") as file:
            return file.read().splitlines()

    def screen(self):
        if os.path.exists(self.copy):
            os.remove(self.copy)
        os.write(self.keyboard, COPY_KEY)

        def whole():
            # screen writes the copy in one go, every line of the screen,
            # blank ones too.
            try:
                with open(self.copy, encoding="utf-8", errors="replace") as file:
                    text = file.read()
            except FileNotFoundError:
                return None
            return text.splitlines() if text.count("\n") >= session.LINES else None
        # Polled often: a frame shows for 50 ms.
        return waiting.until("GNU screen's hardcopy", whole, waiting.COMMAND, waiting.FAST_POLL)

    def scrollback(self):
        return len(self.hardcopy()) - session.LINES

    def stop(self):
        if getattr(self, "started", False):
            subprocess.run([*self.screen_, "-X", "quit"], env=self.env, capture_output=True,
                           timeout=waiting.COMMAND)
            self.started = False
        if self.client is not None:
            # The session's end ends the client, unless it never attached.
            try:
                self.client.wait(timeout=waiting.COMMAND)
            except subprocess.TimeoutExpired:
                self.client.kill()
                self.client.wait()
            self.drain.join(timeout=waiting.COMMAND)
            os.close(self.keyboard)
            self.client = None


class Mosh(Tmux):
    """mosh, on this machine and without ssh: `mosh-server new` runs the
    wrapper and prints the port and key that mosh-client, in a tmux pane
    (see Tmux), connects with. What the player sees is mosh-client's
    picture in that pane, read and typed into as in tmux. Both need a UTF-8
    locale, which Debian always has as C.UTF-8.

    mosh has no alternate screen and no scrollback: the game's last frame
    stays after it, and what scrolled off before it is gone. Both are
    measured again each run, as what mosh is known to do; a screen that
    shows anything else after the game, or a scrollback mosh keeps after
    all, is checked as in any terminal."""

    name = "mosh"
    # The two sizes of a shrink and grow reach the game through mosh's own
    # link, at its pace, not as tmux sends them: not checked here.
    resizes = False
    known = {"screen restored": (LastFrame, "no (mosh keeps the last frame)"),
             "scrollback added": (NoScrollback, "none (mosh keeps none)")}
    server = None

    def start(self, folder, argv):
        locale = {"LC_ALL": "C.UTF-8"}
        # mosh-server prints the port and key, leaves its session and
        # returns, its pid on standard error.
        started = subprocess.run(["mosh-server", "new", "-i", "127.0.0.1", "--", *argv],
                                 env=dict(os.environ, **locale), capture_output=True, text=True,
                                 timeout=waiting.COMMAND)
        connect = re.search(r"^MOSH CONNECT (\d+) (\S+)$", started.stdout, re.MULTILINE)
        detached = re.search(r"detached, pid = (\d+)", started.stderr)
        if started.returncode != 0 or not connect or not detached:
            raise RuntimeError(f"mosh-server: {started.stdout}{started.stderr}")
        self.server = int(detached[1])
        port, key = connect[1], connect[2]
        super().start(folder, ["env", *(f"{name}={value}" for name, value in locale.items()),
                               f"MOSH_KEY={key}", "mosh-client", "127.0.0.1", port])

    def stop(self):
        try:
            super().stop()
        finally:
            # The end of the server hangs up the wrapper's terminal.
            if self.server is not None:
                try:
                    os.kill(self.server, signal.SIGTERM)
                except ProcessLookupError:
                    pass
                self.server = None
