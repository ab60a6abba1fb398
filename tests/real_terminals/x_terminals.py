"""The terminal emulators with windows of their own on the X server: kitty,
xterm and a VTE terminal (terminology has a file of its own). Each is typed
into from the X keyboard, and read back through the terminal's own
means."""
import glob
import json
import os
import re
import select
import signal
import socket
import subprocess

import session
import waiting
from xserver import XKeyboard, xdotool

WHEEL_UP, WHEEL_DOWN = 4, 5  # the X buttons of a turn of the wheel
# The version a remote control command names: kitty refuses a command from
# a newer kitty than itself, and get-text has been the same since this one.
KITTY_PROTOCOL = [0, 20, 0]


class XTerminal(XKeyboard):
    """Starts a terminal program in a process group of its own, so that
    stop() ends it with everything it started."""

    reports_releases = False
    # The failures that are what a terminal is known to do, by column: the
    # kind of failure and the cell that shows it. Such a check is made all
    # the same, and any other failure fails.
    known = {}
    # Whether the terminal's own CPU time is measured: each terminal that
    # is adds two windows of checks.CPU_WINDOW to the run.
    cpu_measured = False
    # A window the mouse wheel can be turned over.
    wheel_over_window = True
    # What the window is started with besides the suite's own options: its
    # colours, say (colours.py).
    window_options = ()

    @property
    def title(self):
        return f"labirint-{self.name}-{os.getpid()}"

    @property
    def pid(self):
        return self.process.pid

    def launch(self, folder, command, stdin=None, stdout=None, env=None):
        self.log = open(os.path.join(folder, "terminal.log"), "w")
        self.process = subprocess.Popen(command, stdin=stdin, stdout=stdout or self.log,
                                        stderr=self.log, env=env, start_new_session=True)

    def turn_wheel(self, *turns):
        """Turns the mouse wheel over the middle of the window: each turn a
        button (WHEEL_UP, WHEEL_DOWN) and its clicks, in order. xdotool
        ends only once the X server has taken its events, so a key typed
        after them reaches the terminal after them."""
        geometry = dict(line.split("=", 1) for line in
                        xdotool("getwindowgeometry", "--shell", str(self.window)).split())
        command = ["mousemove", "--window", str(self.window), str(int(geometry["WIDTH"]) // 2),
                   str(int(geometry["HEIGHT"]) // 2)]
        for button, clicks in turns:
            command += ["click", "--repeat", str(clicks), "--delay", "20", str(button)]
        xdotool(*command)

    def stop(self):
        self.close_keyboard()
        if getattr(self, "process", None) is None:
            return
        try:
            os.killpg(self.process.pid, signal.SIGTERM)
            self.process.wait(timeout=10)
        except ProcessLookupError:
            pass
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        self.log.close()
        self.process = None


class Kitty(XTerminal):
    """kitty, read through its remote control socket, spoken to directly as
    `kitty @ get-text` would: that command starts a Python interpreter each
    time, too slow to see a frame that shows for 50 ms. kitty has the
    keyboard enhancement protocol, so it reports key releases."""

    name = "kitty"
    reports_releases = True
    cpu_measured = True
    # kitty's own "reset the terminal" (clear_terminal reset), bound by
    # default; it puts the keyboard flags a program pushed back to none.
    reset_key = "ctrl+shift+Delete"

    def start(self, folder, argv):
        self.socket = os.path.join(folder, "kitty.socket")
        self.launch(folder, [
            "kitty", "--config", "NONE", "--title", self.title,
            "--listen-on", "unix:" + self.socket,
            "-o", "allow_remote_control=yes", "-o", "remember_window_size=no",
            "-o", f"initial_window_width={session.COLUMNS}c",
            "-o", f"initial_window_height={session.LINES}c",
            "-o", "scrollback_lines=10000", *self.window_options, "--", *argv],
            env=dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1"))
        waiting.until("kitty's remote control socket",
                      lambda: os.path.exists(self.socket), waiting.START)
        self.focus(self.title)

    def get_text(self, extent):
        command = {"cmd": "get-text", "version": KITTY_PROTOCOL, "no_response": False,
                   "payload": {"extent": extent}}
        with socket.socket(socket.AF_UNIX) as connection:
            connection.settimeout(waiting.COMMAND)
            connection.connect(self.socket)
            connection.sendall(b"\033P@kitty-cmd" + json.dumps(command).encode() + b"\033\\")
            connection.shutdown(socket.SHUT_WR)
            answer = b""
            while chunk := connection.recv(65536):
                answer += chunk
        found = re.search(rb"\033P@kitty-cmd(.*)\033\\", answer, re.DOTALL)
        if not found:
            raise OSError(f"kitty's remote control answered {answer[:200]!r}")
        reply = json.loads(found[1])
        if not reply.get("ok"):
            raise OSError(f"kitty's remote control: {reply.get('error')}")
        return reply["data"]

    def screen(self):
        return self.get_text("screen").splitlines()

    def scrollback(self):
        return len(self.get_text("all").splitlines()) - len(self.screen())


class XTerm(XTerminal):
    """xterm, read through its print-immediate() action, bound to F12: it
    writes the saved lines and then the screen to a new file each time."""

    name = "xterm"
    cpu_measured = True
    # Left and right margins (DECLRMM, DECSLRM), which VTE and kitty ignore.
    honours_margins = True
    resource = "labirinttest"

    def start(self, folder, argv):
        self.prints = os.path.join(folder, "print")
        self.launch(folder, [
            "xterm", "-name", self.resource, "-title", self.title,
            "-geometry", f"{session.COLUMNS}x{session.LINES}", "-fa", "DejaVu Sans Mono",
            "-fs", "10", "-sl", "10000",
            "-xrm", f"{self.resource}*printFileImmediate: {self.prints}",
            "-xrm", f"{self.resource}*printOptsImmediate: 9",
            "-xrm", f"{self.resource}*VT100.translations: #override <Key>F12: print-immediate()",
            # Off by default in xterm, on in VTE and kitty: the wheel on the
            # alternate screen sent as arrow keys, as many users set it for
            # pagers. A program can turn it off (DECRST 1007).
            "-xrm", f"{self.resource}*VT100.alternateScroll: true",
            *self.window_options, "-e", *argv])
        self.focus(self.title)

    def printed(self):
        for old in glob.glob(self.prints + "*"):
            os.remove(old)
        self.tap("F12")

        def whole():
            # xterm writes the file in one go as it closes it; a file that
            # ends in a line end and holds a screen's worth is complete.
            for name in glob.glob(self.prints + "*"):
                with open(name, encoding="utf-8", errors="replace") as file:
                    text = file.read()
                if text.endswith("\n") and text.count("\n") >= session.LINES:
                    return text.splitlines()
            return None
        # Polled often: a frame shows for 50 ms, and a read that slept
        # through most of it could not tell what was on the screen.
        return waiting.until("xterm's print-immediate file", whole, waiting.COMMAND,
                             waiting.FAST_POLL)

    def screen(self):
        return self.printed()[-session.LINES :]

    def scrollback(self):
        # A print file caught while xterm still writes it holds fewer saved
        # lines than there are: counted again until two counts agree.
        count = None
        while True:
            now = len(self.printed()) - session.LINES
            if now == count:
                return now
            count = now


class Vte(XTerminal):
    """A VTE terminal (the engine of GNOME Terminal and others), hosted by
    vte_host.py, which answers questions about it on its standard output."""

    name = "vte"

    def start(self, folder, argv):
        host = os.path.join(session.HERE, "vte_host.py")
        # Debian's own python3: python3-gi installs the bindings for it only.
        self.launch(folder, ["/usr/bin/python3", host, self.title,
                             str(session.COLUMNS), str(session.LINES), *self.window_options,
                             *argv],
                    stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.focus(self.title)

    def ask(self, question):
        self.process.stdin.write(question.encode() + b"\n")
        self.process.stdin.flush()
        out = self.process.stdout
        if not select.select([out], [], [], waiting.COMMAND)[0]:
            raise waiting.Timeout(f"the VTE host did not answer {question!r}")
        answer = out.readline()
        if not answer:
            raise RuntimeError("the VTE host quit")
        return json.loads(answer)

    def screen(self):
        return self.ask("screen")

    def scrollback(self):
        return self.ask("scrollback")
