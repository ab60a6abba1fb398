"""The checks every terminal goes through, in the order a player meets them,
on one game per terminal. Each takes the Session and returns what its cell
in the result table shows, or raises Failed.

The maze, by row and column: the player starts at row 1, column 2 and runs
left to column 1 at once. Row 4 is open from column 1 to 26, with 11 dots
at columns 16 to 26; columns 1 to 17 of rows 1 to 3 are open, and so is all
of row 1, with a dot at column 26; column 26 is open from row 1 to row 4,
with dots at rows 2 and 3."""
import dataclasses
import re
import time

import waiting
from session import describe, find_frame, settled

PLAY_SECONDS = 3.0
INTERRUPTED = 130  # the status a shell reports for a job killed by SIGINT


class Failed(Exception):
    def __init__(self, message, cell="FAIL"):
        super().__init__(message)
        self.cell = cell


class Lost(Failed):
    """Failed so that the checks after it cannot be made."""


def reach(session, why, cell, score=None):
    """Waits for "@" at `cell` (and the score, if given)."""
    want = f"'@' at row {cell[0]}, column {cell[1]}"
    if score is not None:
        want += f", Scor: {score}"
    try:
        session.wait_frame(f"{why}: {want}", lambda frame: frame.player == cell and
                           (score is None or frame.score == score))
    except waiting.Timeout as timeout:
        raise Failed(str(timeout)) from None


def first_frame(session):
    try:
        session.wait_frame("the first frame: the maze, Scor: 0, '@' on row 1",
                           lambda frame: frame.score == 0 and frame.player and
                           frame.player[0] == 1, waiting.START)
    except waiting.Timeout as timeout:
        raise Lost(str(timeout)) from None
    session.first_frame_at = time.monotonic()
    return "ok"


def steering(session):
    for key, cell, score in (("Down", (4, 1), 0), ("Right", (4, 26), 110), ("Left", (4, 1), 110)):
        session.terminal.tap(key)
        reach(session, f"{key} typed", cell, score)
    return "ok"


def held_keys(session):
    """What only a terminal that reports releases can show: the game knows
    which arrows are down. Starts where steering left "@", at row 4,
    column 1; Right and Up go down together, so that Up is taken while "@"
    is still under the open columns."""
    keys = session.terminal
    try:
        keys.press("Right", "Up")
        try:
            frame = session.wait_frame("Right and Up held: Up is taken, '@' goes up to row 1",
                                       lambda frame: frame.player and frame.player[0] == 1)
        except waiting.Timeout as timeout:
            raise Failed(str(timeout)) from None
        keys.release("Up")
        reach(session, f"Up released at row 1, column {frame.player[1]}, Right still held: "
              "Right takes over and runs", (1, 26), 120)
    finally:
        # A key left down on the X server would repeat into the next terminal.
        keys.release("Right", "Up")
    return "ok"


def release_and_tap(session):
    """A quick player lets go of a held arrow and taps the next one at once:
    the held arrow's last auto-repeat, its release and the new arrow then
    reach the game in one read. The new arrow must win for good. Starts
    where held_keys left "@", at row 1, column 26."""
    keys = session.terminal
    try:
        for key, cell, score in (("Down", (4, 26), 140), ("Left", (4, 1), 140)):
            keys.tap(key)
            reach(session, f"{key} typed", cell, score)
        keys.press("Right")
        reach(session, "Right held", (4, 26))
        keys.type(("up", "Right"), ("tap", "Left"))
        reach(session, "Right released and Left typed at once", (4, 1))
    finally:
        keys.release("Right")
    return "ok"


def plays_on(session):
    """At least PLAY_SECONDS of play since the first frame, with the game
    drawing all along, so that the scrollback sees that many frames."""
    def played():
        if session.read("done") is not None:
            raise Failed("the game ended by itself during play")
        if session.frame() is None:
            raise Failed("the maze left the screen during play")
        return time.monotonic() - session.first_frame_at >= PLAY_SECONDS
    waiting.until(f"{PLAY_SECONDS:g} s of play", played, PLAY_SECONDS + waiting.STATE)
    return f"{time.monotonic() - session.first_frame_at:.1f} s"


def ctrl_c(session):
    session.terminal.tap("ctrl+c")
    try:
        status = int(waiting.until("the game's end after Ctrl-C",
                                   lambda: session.read("done"), waiting.STATE))
    except waiting.Timeout as timeout:
        raise Lost(str(timeout)) from None
    before, after = session.read("stty.before").strip(), session.read("stty.after").strip()
    if status != INTERRUPTED:
        raise Failed(f"exit status {status}, not {INTERRUPTED} (killed by SIGINT)")
    if before != after:
        raise Failed(f"stty -g before the game: {before}; after: {after}")
    return "ok"


def screen_restored(session):
    # The wrapper writes "done" only once the terminal has answered a query
    # sent after the game's last output: the screen read here is settled.
    screen = settled(session.screen())
    if screen == session.screen_before:
        return "yes"
    frame = find_frame(screen)
    if frame:
        raise Failed(f"the game's last frame is still on the screen ({describe(frame)})", "no")
    line = next(i for i in range(max(len(screen), len(session.screen_before)))
                if screen[i:i + 1] != session.screen_before[i:i + 1])
    raise Failed(f"line {line + 1} was {session.screen_before[line:line + 1]}, "
                 f"is {screen[line:line + 1]}", "no")


def scrollback_added(session):
    before = session.scrollback_before
    if before <= 0:
        # The wrapper scrolls 17 lines off before the game; a reader that
        # sees none could not see the game's lines either.
        raise Failed(f"the scrollback read {before} lines before the game", "?")
    added = session.terminal.scrollback() - before
    if added != 0:
        raise Failed(f"{added} lines added to the scrollback ({before} before the game)",
                     f"{added} FAIL")
    return "0"


def keyboard_flags(session):
    answer = session.read("answer") or ""
    flags = re.search(r"\x1b\[\?(\d+)u", answer)
    if not flags:
        raise Failed(f"no answer to CSI ? u after the game: {answer!r}")
    if flags[1] != "0":
        raise Failed(f"CSI ? u after the game answers flags {flags[1]}", flags[1])
    return "0"


@dataclasses.dataclass(frozen=True)
class Check:
    column: str
    run: object
    releases_only: bool = False


CHECKS = [
    Check("first frame", first_frame),
    Check("steering", steering),
    Check("held keys", held_keys, releases_only=True),
    Check("release, tap", release_and_tap, releases_only=True),
    Check("play", plays_on),
    Check("Ctrl-C, tty", ctrl_c),
    Check("screen restored", screen_restored),
    Check("scrollback added", scrollback_added),
    Check("kbd flags after", keyboard_flags, releases_only=True),
]
