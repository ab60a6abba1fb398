"""One game played in one terminal: the wrapper started in it, the state
folder the wrapper writes, the frame read off the terminal's screen, and
the game's process, found through the pid the wrapper leaves."""
import dataclasses
import os
import re
import shutil
import signal
import tempfile

import processes
import waiting

HERE = os.path.dirname(os.path.abspath(__file__))
COLUMNS, LINES = 80, 24
WALL = "#" * 28
MAZE_ROWS = 9
# The first and the last line of the user's screen the wrapper prints
# before the game.
FIRST_USER_LINE = "user screen 01: what was here before the game"
LAST_USER_LINE = "user screen 40: what was here before the game"


@dataclasses.dataclass(frozen=True)
class Frame:
    player: tuple  # (row, column) of "@" in the maze, None when not shown
    score: int


def find_frame(lines):
    """The maze and score line on a screen, wherever they sit; None when
    the screen does not show a whole frame."""
    for top, line in enumerate(lines[: len(lines) - MAZE_ROWS]):
        left = line.find(WALL)
        if left < 0:
            continue
        rows = [row[left : left + len(WALL)] for row in lines[top : top + MAZE_ROWS]]
        if rows[-1] != WALL or any(len(row) != len(WALL) or row[0] != "#" or row[-1] != "#"
                                   for row in rows):
            continue
        score = re.match(r"Scor: (\d+)", lines[top + MAZE_ROWS][left:])
        if not score:
            continue
        player = next(((r, row.index("@")) for r, row in enumerate(rows) if "@" in row), None)
        return Frame(player, int(score[1]))
    return None


def describe(frame):
    if frame is None:
        return "no maze on the screen"
    where = f"row {frame.player[0]}, column {frame.player[1]}" if frame.player else "nowhere"
    return f"'@' at {where}, Scor: {frame.score}"


def settled(lines):
    """A screen's text without what no one can see: trailing blanks."""
    lines = [line.rstrip() for line in lines]
    while lines and not lines[-1]:
        lines.pop()
    return lines


class Session:
    def __init__(self, terminal, game, environment=()):
        self.terminal = terminal
        self.game = os.path.abspath(game)
        # Variables the game is started with, as "NAME=value".
        self.environment = list(environment)
        self.folder = tempfile.mkdtemp(prefix=f"labirint-{terminal.name}-")
        self.last_screen = []
        # Figures measured along the way, by what they measure.
        self.figures = {}

    def begin(self):
        """Starts the terminal with the user's screen in it; the game waits."""
        command = ["bash", os.path.join(HERE, "wrapper.sh"), self.folder, self.game]
        self.terminal.start(self.folder,
                            ["env", *self.environment, *command] if self.environment else command)
        waiting.until("the user's screen before the game",
                      lambda: LAST_USER_LINE in self.screen(), waiting.START)
        self.screen_before = settled(self.last_screen)
        self.scrollback_before = self.terminal.scrollback()
        open(self.path("go"), "w").close()

    def screen(self):
        self.last_screen = self.terminal.screen()
        return self.last_screen

    def frame(self):
        return find_frame(self.screen())

    def wait_frame(self, what, wanted, limit=waiting.STATE):
        seen = []

        def probe():
            seen[:] = [self.frame()]
            return seen[0] if seen[0] and wanted(seen[0]) else None
        try:
            return waiting.until(what, probe, limit)
        except waiting.Timeout as timeout:
            raise waiting.Timeout(f"{timeout}; last seen: {describe(seen[0])}; "
                                  f"{self.game_state()}") from None

    def path(self, name):
        return os.path.join(self.folder, name)

    def read(self, name):
        """A file the wrapper wrote, or None while it has not."""
        try:
            with open(self.path(name), encoding="utf-8", errors="replace") as file:
                return file.read()
        except FileNotFoundError:
            return None

    def runs_game(self, pid):
        """True while `pid` is this session's game, past the exec that
        made it one."""
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as file:
                return file.read().split(b"\0")[0] == self.game.encode()
        except (FileNotFoundError, ProcessLookupError):
            return False

    def game_pid(self):
        def started():
            pid = (self.read("game.pid") or "").strip()
            return int(pid) if pid.isdigit() and self.runs_game(pid) else None
        return waiting.until("the game's process", started, waiting.STATE)

    def game_state(self):
        """What the game's process is doing, for a failure's message."""
        pid = (self.read("game.pid") or "").strip()
        if not pid.isdigit() or not self.runs_game(pid):
            return "the game's process is gone"
        try:
            return (f"the game's process: state {processes.stat(pid)[0]}, "
                    f"{processes.cpu_seconds(pid):.2f} s of CPU, "
                    f"/proc/{pid}/syscall: {processes.syscall(pid)}, "
                    f"signals {processes.signal_masks(pid)}")
        except (FileNotFoundError, ProcessLookupError):
            return "the game's process is gone"

    def end(self):
        try:
            self.terminal.stop()
        finally:
            # A game that outlived its terminal is the harness's to end.
            pid = (self.read("game.pid") or "").strip()
            if pid.isdigit() and self.read("done") is None and self.runs_game(pid):
                try:
                    os.kill(int(pid), signal.SIGKILL)
                except ProcessLookupError:
                    pass
            shutil.rmtree(self.folder, ignore_errors=True)
