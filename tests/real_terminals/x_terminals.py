"""The terminal emulators with windows of their own on the X server: kitty,
xterm and a VTE terminal. Each is typed into from the X keyboard, and read
back through the terminal's own means."""
import glob
import json
import os
import select
import signal
import subprocess

import session
import waiting
from xserver import XKeyboard


class XTerminal(XKeyboard):
    """Starts a terminal program in a process group of its own, so that
    stop() ends it with everything it started."""

    reports_releases = False

    @property
    def title(self):
        return f"labirint-{self.name}-{os.getpid()}"

    def launch(self, folder, command, stdin=None, stdout=None, env=None):
        self.log = open(os.path.join(folder, "terminal.log"), "w")
        self.process = subprocess.Popen(command, stdin=stdin, stdout=stdout or self.log,
                                        stderr=self.log, env=env, start_new_session=True)

    def stop(self):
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
    """kitty, read through its remote control (`kitty @ get-text`). It has
    the keyboard enhancement protocol, so it reports key releases."""

    name = "kitty"
    reports_releases = True

    def start(self, folder, argv):
        self.socket = "unix:" + os.path.join(folder, "kitty.socket")
        self.launch(folder, [
            "kitty", "--config", "NONE", "--title", self.title, "--listen-on", self.socket,
            "-o", "allow_remote_control=yes", "-o", "remember_window_size=no",
            "-o", f"initial_window_width={session.COLUMNS}c",
            "-o", f"initial_window_height={session.LINES}c",
            "-o", "scrollback_lines=10000", "--", *argv],
            env=dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1"))
        waiting.until("kitty's remote control socket",
                      lambda: os.path.exists(self.socket[len("unix:"):]), waiting.START)
        self.focus(self.title)

    def remote(self, *args):
        return subprocess.run(["kitty", "@", "--to", self.socket, *args], check=True,
                              capture_output=True, text=True, timeout=waiting.COMMAND).stdout

    def screen(self):
        return self.remote("get-text", "--extent", "screen").splitlines()

    def scrollback(self):
        return len(self.remote("get-text", "--extent", "all").splitlines()) - len(self.screen())


class XTerm(XTerminal):
    """xterm, read through its print-immediate() action, bound to F12: it
    writes the saved lines and then the screen to a new file each time."""

    name = "xterm"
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
            "-e", *argv])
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
        return waiting.until("xterm's print-immediate file", whole, waiting.COMMAND)

    def screen(self):
        return self.printed()[-session.LINES :]

    def scrollback(self):
        return len(self.printed()) - session.LINES


class Vte(XTerminal):
    """A VTE terminal (the engine of GNOME Terminal and others), hosted by
    vte_host.py, which answers questions about it on its standard output."""

    name = "vte"

    def start(self, folder, argv):
        host = os.path.join(session.HERE, "vte_host.py")
        # Debian's own python3: python3-gi installs the bindings for it only.
        self.launch(folder, ["/usr/bin/python3", host, self.title,
                             str(session.COLUMNS), str(session.LINES), *argv],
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
