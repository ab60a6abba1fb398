"""The terminals that live inside a server process: tmux and GNU screen,
each started detached with a server of its own, typed into and read through
its own commands."""
import os
import subprocess

import session
import waiting

# What each multiplexer sends for a key name.
SCREEN_KEYS = {"Up": "\033[A", "Down": "\033[B", "Right": "\033[C", "Left": "\033[D",
               "ctrl+c": "\003"}
TMUX_KEYS = {"Up": "Up", "Down": "Down", "Right": "Right", "Left": "Left", "ctrl+c": "C-c"}


def run(command, env, **options):
    return subprocess.run(command, env=env, check=True, capture_output=True, text=True,
                          timeout=waiting.COMMAND, **options).stdout


class Tmux:
    """tmux with its default options (no configuration file): among them
    scroll-on-clear, which keeps a cleared screen in the history."""

    name = "tmux"
    reports_releases = False

    def start(self, folder, argv):
        self.env = {key: value for key, value in os.environ.items() if key != "TMUX"}
        self.env["TMUX_TMPDIR"] = folder
        self.tmux = ["tmux", "-f", "/dev/null", "-L", "labirint"]
        run([*self.tmux, "new-session", "-d", "-x", str(session.COLUMNS),
             "-y", str(session.LINES), "--", *argv], self.env)
        self.started = True

    def tap(self, key):
        run([*self.tmux, "send-keys", TMUX_KEYS[key]], self.env)

    def screen(self):
        return run([*self.tmux, "capture-pane", "-p"], self.env).splitlines()

    def scrollback(self):
        return int(run([*self.tmux, "display-message", "-p", "#{history_size}"], self.env))

    def stop(self):
        if getattr(self, "started", False):
            subprocess.run([*self.tmux, "kill-server"], env=self.env, capture_output=True,
                           timeout=waiting.COMMAND)
            self.started = False


class Screen:
    """GNU screen with Debian's /etc/screenrc and the suite's screenrc,
    which turns the alternate screen on (see there why)."""

    name = "screen"
    reports_releases = False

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

    def answers(self):
        """True once the session has dealt with every command sent before:
        a query goes through the same queue and waits for its answer."""
        return subprocess.run([*self.screen_, "-Q", "number"], env=self.env,
                              capture_output=True, timeout=waiting.COMMAND).returncode == 0

    def command(self, *args):
        run([*self.screen_, "-X", *args], self.env)

    def tap(self, key):
        self.command("stuff", SCREEN_KEYS[key])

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
        return self.hardcopy()[-session.LINES :]

    def scrollback(self):
        return len(self.hardcopy()) - session.LINES

    def stop(self):
        if getattr(self, "started", False):
            subprocess.run([*self.screen_, "-X", "quit"], env=self.env, capture_output=True,
                           timeout=waiting.COMMAND)
            self.started = False
