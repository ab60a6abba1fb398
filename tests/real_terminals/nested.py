"""tmux and GNU screen as a user has them: each attached in an xterm's
window, so that what they pass on of the game's output is seen as the
user sees it, in that window's pixels. The other checks drive them
detached (multiplexers.py); these are for what only pixels tell."""
import os
import subprocess

import session
import waiting
from x_terminals import XTerm


class TmuxInXterm(XTerm):
    """tmux with its default options, its client in the xterm."""

    name = "tmux in xterm"

    def start(self, folder, argv):
        self.socket = os.path.join(folder, "tmux.socket")
        super().start(folder, ["tmux", "-f", "/dev/null", "-S", self.socket, "new-session",
                               "--", *argv])

    def stop(self):
        try:
            # The server leaves the xterm's session, and outlives it.
            if getattr(self, "socket", None):
                subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True,
                               timeout=waiting.COMMAND)
                self.socket = None
        finally:
            super().stop()


class ScreenInXterm(XTerm):
    """GNU screen with the suite's screenrc (see there), its client in the
    xterm."""

    name = "screen in xterm"
    session_name = "labirint-colours"
    environment = None

    def start(self, folder, argv):
        self.environment = dict(os.environ, SCREENDIR=os.path.join(folder, "screen"))
        os.mkdir(self.environment["SCREENDIR"], 0o700)
        super().start(folder, ["screen", "-c", os.path.join(session.HERE, "screenrc"),
                               "-S", self.session_name, *argv])

    def launch(self, folder, command, stdin=None, stdout=None, env=None):
        super().launch(folder, command, stdin, stdout, env or self.environment)

    def stop(self):
        try:
            # The session leaves the xterm's, and outlives it.
            if self.environment is not None:
                subprocess.run(["screen", "-S", self.session_name, "-X", "quit"],
                               env=self.environment, capture_output=True,
                               timeout=waiting.COMMAND)
                self.environment = None
        finally:
            super().stop()
