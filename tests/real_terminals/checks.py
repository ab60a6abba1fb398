"""The checks of a player's game every terminal goes through, and the
figures measured between them; steps.py puts them in the order a player
meets them. A check takes the Session and returns what its cell in the
result table shows, or raises Failed; a measurement leaves its figures in
session.figures.

The maze, by row and column:

              1         2
    0123456789012345678901234567
    ############################  0
    #                         .#  1
    #                     .###.#  2
    #                 ####.###.#  3
    #               ...........#  4
    #######.#############.######  5
    #..#....................#..#  6
    #....##################....#  7
    ############################  8

The player starts at row 1, column 2 and runs left to column 1 at once,
where it stops. The game draws a frame, waits 50 ms and only then reads
the keys, so a key typed while a frame is on the screen acts on the cell
that frame shows. A game that cannot change ("@" against a wall, no key)
waits for input in pselect6 with no timeout, and writes nothing."""
import dataclasses
import re
import statistics
import time

import processes
import waiting
from session import describe, find_frame, settled

INTERRUPTED = 130  # the status a shell reports for a job killed by SIGINT
# Row 4 runs over the opening of row 5 at column 21: Down there turns "@"
# down, to row 6, where the wall of row 7 stops it.
TURN = (4, 21)
TURNED = ((5, 21), (6, 21))
SIGHT_ATTEMPTS = 3
FRAME = 0.05  # seconds: the game's pause between a frame and its reading the keys
# The part of that pause the harness may take to see a frame and type; the
# rest is the terminal's, to show the frame and pass the key on.
HARNESS_SHARE = FRAME / 2
# A terminal's own CPU time is measured over this long, with the game
# waiting at no cost and then with `sleep` in its place.
CPU_WINDOW = 5.0
CPU_FIGURES = f"CPU over {CPU_WINDOW:g} s, % of one core"


class Failed(Exception):
    def __init__(self, message, cell="FAIL"):
        super().__init__(message)
        self.cell = cell


class Lost(Failed):
    """Failed so that the checks after it cannot be made."""


class LastFrame(Failed):
    """The screen after the game shows the game's last frame, whole, in
    place of the user's: a terminal without an alternate screen."""


class NoScrollback(Failed):
    """The scrollback held nothing of what the wrapper scrolled off before
    the game: a terminal that keeps none."""


def reach(session, why, cell, score=None):
    """Waits for "@" at `cell` (and the score, if given); returns the frame."""
    want = f"'@' at row {cell[0]}, column {cell[1]}"
    if score is not None:
        want += f", Scor: {score}"
    try:
        return session.wait_frame(f"{why}: {want}", lambda frame: frame.player == cell and
                                  (score is None or frame.score == score))
    except waiting.Timeout as timeout:
        raise Failed(str(timeout)) from None


def at_rest(session, why):
    """Waits for the game to wait for a key: whatever it shows now stays."""
    pid = session.game_pid()
    try:
        waiting.until(f"{why}: the game waiting for a key", lambda: processes.waits_untimed(pid),
                      waiting.STATE)
    except waiting.Timeout as timeout:
        raise Failed(f"{timeout}; {session.game_state()}") from None


def score_now(session):
    frame = session.frame()
    if frame is None:
        raise Failed("no maze on the screen")
    return frame.score


def first_frame(session):
    try:
        session.wait_frame("the first frame: the maze, Scor: 0, '@' on row 1",
                           lambda frame: frame.score == 0 and frame.player and
                           frame.player[0] == 1, waiting.START)
    except waiting.Timeout as timeout:
        raise Lost(str(timeout)) from None
    return "ok"


def steering(session):
    # A key typed while the first frame shows would act on row 1, column 2.
    reach(session, "the start: '@' runs left and stops", (1, 1), 0)
    for key, cell, score in (("Down", (4, 1), 0), ("Right", (4, 26), 110), ("Left", (4, 1), 110)):
        session.terminal.tap(key)
        reach(session, f"{key} typed", cell, score)
    return "ok"


def letters(session):
    """The letters steer as the arrows: l and h, then their capitals, typed
    with Shift, along row 4 and back. Starts and ends where steering left
    "@", at row 4, column 1, every dot on the way eaten already."""
    for key, cell in (("l", (4, 26)), ("h", (4, 1)), ("shift+l", (4, 26)), ("shift+h", (4, 1))):
        session.terminal.tap(key)
        reach(session, f"{key} typed", cell, 110)
    return "ok"


@dataclasses.dataclass(frozen=True)
class Attempt:
    seen: bool  # a read of the screen showed "@" at TURN
    turned: bool
    stop: tuple  # where "@" came to rest after Down, or passed TURN
    apart: float  # seconds between the read before and the end of the one that saw it
    lag: float  # seconds from the end of that read to the key sent
    # Seconds from Right sent to the end of the first read that showed "@"
    # moved: the game, waiting at no cost, moves as the key comes, so this
    # is the terminal's way in and out, and the harness's read.
    round_trip: float

    @property
    def trial(self):
        """Whether it tried the terminal. A turn always did. A miss did if
        the harness saw the frame and typed within its share of the pause,
        or if its reads, no further apart than a frame shows, never saw the
        frame: the terminal then showed it for less than a frame, or not
        at all. Otherwise the harness, slowed down, may have missed on its
        own."""
        if self.seen:
            return self.turned or self.apart + self.lag <= HARNESS_SHARE
        return self.apart <= FRAME

    def __str__(self):
        where = f"row {self.stop[0]}, column {self.stop[1]}"
        if not self.seen:
            return (f"no read showed '@' at column {TURN[1]} (reads {self.apart * 1000:.0f} ms "
                    f"apart); the next showed it at {where}")
        return (f"'@' seen at column {TURN[1]} (reads {self.apart * 1000:.1f} ms apart), "
                f"Down sent {self.lag * 1000:.1f} ms after: " +
                ("turned down" if self.turned else f"went on and stopped at {where}"))


def attempt_turn(session):
    """Runs "@" right along row 4 from column 1 and types Down the moment
    a read of the screen shows it at TURN."""
    keys = session.terminal
    keys.tap("Right")
    typed = before = time.monotonic()
    deadline = typed + waiting.STATE
    round_trip = None
    while True:
        start = time.monotonic()
        frame = session.frame()
        end = time.monotonic()
        player = frame.player if frame else None
        if round_trip is None and player and player != (4, 1):
            round_trip = end - typed
        if player == TURN:
            keys.tap("Down")
            sent = time.monotonic()
            break
        if player and player[0] == TURN[0] and player[1] > TURN[1]:
            return Attempt(False, False, player, end - before, 0.0, round_trip)
        if end > deadline:
            raise Failed(f"Right typed at row 4, column 1: '@' not seen at or past column "
                         f"{TURN[1]} of row 4 within {waiting.STATE} s; last seen: "
                         f"{describe(frame)}; {session.game_state()}")
        before = start

    pid = session.game_pid()

    def outcome(frame):
        # Too late, "@" turns its direction down where no way leads down,
        # and the game waits there.
        return frame.player in TURNED or (
            frame.player and frame.player[0] == TURN[0] and frame.player[1] > TURN[1] and
            processes.waits_untimed(pid))
    try:
        frame = session.wait_frame("Down typed at column 21: '@' on its way down, or at rest "
                                   "further on", outcome)
    except waiting.Timeout as timeout:
        raise Failed(str(timeout)) from None
    return Attempt(True, frame.player in TURNED, frame.player, end - before, sent - end,
                   round_trip)


def turn_on_sight(session):
    """A player steers by what the screen shows: Down, typed as soon as "@"
    shows above the opening at row 5, column 21 while it runs right along
    row 4, must take it down there, every time. The game reads the keys
    50 ms after it sends the frame, so within those 50 ms the terminal must
    show the frame and pass the key on; what the harness adds (the time
    between two reads of the screen, and from a read to the key sent) is
    reported beside. An attempt that missed because the harness was too
    slow (see Attempt.trial) is made again, up to twice as many in all.
    Starts and ends where steering left "@", at row 4, column 1."""
    keys = session.terminal
    attempts = []
    while sum(attempt.trial for attempt in attempts) < SIGHT_ATTEMPTS and \
            len(attempts) < 2 * SIGHT_ATTEMPTS:
        # From rest, so that Right acts as it comes, not after a pause.
        at_rest(session, "'@' at row 4, column 1")
        attempt = attempt_turn(session)
        attempts.append(attempt)
        if attempt.turned:
            reach(session, "'@' turned down at column 21", TURNED[-1])
            keys.tap("Up")
            reach(session, "Up typed below the opening", TURN)
        keys.tap("Left")
        reach(session, "Left typed", (4, 1))

    trials = [attempt for attempt in attempts if attempt.trial]
    turned = sum(attempt.turned for attempt in trials)
    cell = f"{turned}/{len(trials)}"
    session.figures["steering by sight"] = {
        "turned": cell,
        "harness too slow": str(len(attempts) - len(trials)),
        "reads apart, ms": milliseconds([attempt.apart for attempt in attempts]),
        "read to Down sent, ms": milliseconds([attempt.lag for attempt in attempts
                                               if attempt.seen]),
        "Right sent to '@' moving, ms": milliseconds([attempt.round_trip
                                                      for attempt in attempts]),
    }
    if turned < len(trials) or len(trials) < SIGHT_ATTEMPTS:
        raise Failed("; ".join(f"attempt {number}: {attempt}" +
                               ("" if attempt.trial else " (the harness too slow: not counted)")
                               for number, attempt in enumerate(attempts, 1)
                               if not attempt.turned), cell + " FAIL")
    return cell


def milliseconds(seconds):
    seconds = [value for value in seconds if value is not None]
    if not seconds:
        return "-"
    return (f"median {statistics.median(seconds) * 1000:.1f}, "
            f"max {max(seconds) * 1000:.1f}")


def parked(session):
    """With nothing to change ("@" at row 4, column 1, against the wall it
    ran into, no key), the game waits for input at no cost: blocked in
    pselect6 with no timeout, neither drawing nor polling."""
    try:
        at_rest(session, "'@' against the wall")
    except Failed as failure:
        raise Failed(str(failure), "no") from None
    if session.frame() is None:
        raise Failed("the maze left the screen while the game waits", "no")
    return "yes"


def held_keys(session):
    """What only a terminal that reports releases can show: the game knows
    which arrows are down. Starts where steering left "@", at row 4,
    column 1. Right and Up go down together, so that Up is taken while "@"
    is still under the open columns. Against the wall of row 0, Up still
    down, Right is pressed anew; once the game has read on, Up is let go,
    and Right, down all along, must take over."""
    keys = session.terminal
    score = score_now(session)
    pid = session.game_pid()
    try:
        keys.press("Right", "Up")
        try:
            frame = session.wait_frame("Right and Up held: Up is taken, '@' goes up to row 1",
                                       lambda frame: frame.player and frame.player[0] == 1)
            keys.type(("up", "Right"), ("down", "Right"))
            read = processes.bytes_read(pid)
            # The new press, or else the auto-repeats of Right, which now
            # repeats: a game that stops reading here would never see Up
            # let go.
            waiting.until(f"Right pressed anew at row 1, column {frame.player[1]}, Up held: "
                          "the game reading on", lambda: processes.bytes_read(pid) > read,
                          waiting.STATE)
        except waiting.Timeout as timeout:
            raise Failed(f"{timeout}; {session.game_state()}") from None
        keys.release("Up")
        reach(session, f"Up released at row 1, column {frame.player[1]}, Right still held: "
              "Right takes over and runs, eating the dot at its end", (1, 26), score + 10)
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
    score = score_now(session) + 20  # the dots at rows 2 and 3 of column 26
    try:
        for key, cell in (("Down", (4, 26)), ("Left", (4, 1))):
            keys.tap(key)
            reach(session, f"{key} typed", cell, score)
        keys.press("Right")
        reach(session, "Right held", (4, 26))
        keys.type(("up", "Right"), ("tap", "Left"))
        reach(session, "Right released and Left typed at once", (4, 1))
    finally:
        keys.release("Right")
    return "ok"


def ctrl_c(session):
    session.terminal.tap("ctrl+c")
    try:
        status = int(waiting.until("the game's end after Ctrl-C",
                                   lambda: session.read("done"), waiting.STATE))
    except waiting.Timeout as timeout:
        # Where it stuck: in the game (a game waiting for input that never
        # came, say, when something else took the key), or in the wrapper,
        # waiting for the terminal's answer after the game.
        where = ("the game ended; the wrapper waits for the terminal's answer to CSI ? u "
                 "and CSI c" if session.read("stty.after") is not None
                 else session.game_state())
        raise Lost(f"{timeout}; {where}") from None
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
        raise LastFrame(f"the game's last frame is still on the screen ({describe(frame)})",
                        "no")
    line = next(i for i in range(max(len(screen), len(session.screen_before)))
                if screen[i:i + 1] != session.screen_before[i:i + 1])
    raise Failed(f"line {line + 1} was {session.screen_before[line:line + 1]}, "
                 f"is {screen[line:line + 1]}", "no")


def scrollback_added(session):
    before = session.scrollback_before
    added = session.terminal.scrollback() - before
    if added != 0:
        raise Failed(f"{added} lines added to the scrollback ({before} before the game)",
                     f"{added} FAIL")
    if before <= 0:
        # The wrapper scrolls 17 lines off before the game; a reader that
        # sees none may not see the game's lines either.
        raise NoScrollback(f"the scrollback read {before} lines before the game, and as many "
                           "after", "?")
    return "0"


def keyboard_flags(session):
    answer = session.read("answer") or ""
    flags = re.search(r"\x1b\[\?(\d+)u", answer)
    if not flags:
        raise Failed(f"no answer to CSI ? u after the game: {answer!r}")
    if flags[1] != "0":
        raise Failed(f"CSI ? u after the game answers flags {flags[1]}", flags[1])
    return "0"


def cpu_window(session, pid):
    """The CPU time of the terminal and of `pid` over CPU_WINDOW, in percent
    of one core, and the bytes `pid` wrote meanwhile."""
    terminal = session.terminal.pid
    start = (time.monotonic(), processes.session_cpu_seconds(terminal),
             processes.cpu_seconds(pid), processes.bytes_written(pid))
    # A measurement over a window of time, not a wait for a state: nothing
    # passes or fails by it.
    time.sleep(CPU_WINDOW)
    end = (time.monotonic(), processes.session_cpu_seconds(terminal),
           processes.cpu_seconds(pid), processes.bytes_written(pid))
    elapsed = end[0] - start[0]
    return ((end[1] - start[1]) / elapsed * 100, (end[2] - start[2]) / elapsed * 100,
            end[3] - start[3])


def cpu_game_waiting(session):
    pid = session.game_pid()
    if not processes.waits_untimed(pid):
        raise Failed(f"the game is not waiting at no cost; {session.game_state()}")
    terminal, game, written = cpu_window(session, pid)
    session.figures[CPU_FIGURES] = {
        "terminal, game waiting": f"{terminal:.1f}",
        "terminal, sleep": "not measured",
        "game": f"{game:.1f}",
        "bytes the game wrote": str(written),
    }


def cpu_sleep(session):
    shell = int((session.read("shell.pid") or "").strip())
    # The wrapper's shell ends as `sleep`, once it has read what the
    # terminal answers after the game.
    waiting.until("the shell after the game become `sleep`",
                  lambda: processes.command_name(shell) == "sleep", waiting.STATE)
    terminal, _, _ = cpu_window(session, shell)
    session.figures.setdefault(CPU_FIGURES, {})["terminal, sleep"] = f"{terminal:.1f}"
