"""Checks of what reaches a game besides the arrows a player types: the
mouse wheel turned over its window, modes another program leaves, the
window shrunk and grown back in one go (the terminal's own reset is in
resets.py). After each, a game that draws only the
cells that change, or trusts the keyboard modes it once set, shows or
steers wrong. The maze and its cells are drawn in checks.py."""
import processes
import waiting
from checks import Failed, Lost, at_rest, reach
from session import COLUMNS, LINES, describe, find_frame, settled
from x_terminals import WHEEL_DOWN, WHEEL_UP

HOME = (4, 1)  # where "parked" leaves "@"; the checks after it start there
FAR_END = (4, 26)  # where Right takes "@" from HOME, on a row eaten bare
WHEEL_CLICKS = 3
SHRUNK = (20, 8)  # columns, lines: smaller than the maze, so a screen cut
SHRINK_AND_GROW = 10
# What another program may leave in the terminal's modes: DEC line drawing
# in G0 (`cat` of a binary file often does), or in G1 shifted in, and left
# and right margins.
LEFT_BEHIND = (("line drawing in G0", b"\x1b(0"),
               ("line drawing in G1, shifted in", b"\x1b)0\x0e"),
               ("left and right margins", b"\x1b[?69h\x1b[5;20s"))
# What undoes them, for the checks after a failure.
PLAIN_MODES = b"\x1b(B\x1b)B\x0f\x1b[?69l"


def first_difference(wanted, seen):
    for number in range(max(len(wanted), len(seen))):
        line = wanted[number] if number < len(wanted) else ""
        shown = seen[number] if number < len(seen) else ""
        if line != shown:
            return f"line {number + 1} should be {line!r}, is {shown!r}"
    return "no line differs"


def wait_screen(session, why, wanted):
    """Waits for the screen to show exactly `wanted` (settled lines)."""
    seen = [[]]

    def shows():
        seen[0] = settled(session.screen())
        return seen[0] == wanted
    try:
        waiting.until(why, shows, waiting.STATE)
    except waiting.Timeout as timeout:
        raise Failed(f"{timeout}; {first_difference(wanted, seen[0])}") from None


def settle(session, key):
    """Taps `key` and waits until the game has read it and waits again."""
    pid = session.game_pid()
    read = processes.bytes_read(pid)
    session.terminal.tap(key)
    waiting.until(f"{key} typed: the game reading it and waiting again",
                  lambda: processes.bytes_read(pid) > read and processes.waits_untimed(pid),
                  waiting.STATE)


def back_home(session):
    """After a failure, takes "@" back to HOME for the checks that start
    there: from anywhere above row 5, Up, Left and Down lead there. Up
    comes first for a terminal that reports releases: its release lets go
    of an Up the game took for one held down."""
    try:
        for key in ("Up", "Left", "Down"):
            settle(session, key)
    except waiting.Timeout as timeout:
        raise Lost(f"'@' not taken back to row 4, column 1: {timeout}; "
                   f"{session.game_state()}") from None
    frame = session.frame()
    if frame is None or frame.player != HOME:
        raise Lost(f"'@' not taken back to row 4, column 1: {describe(frame)}")


def at_home(session, why):
    at_rest(session, why)
    screen = settled(session.screen())
    frame = find_frame(screen)
    if frame is None or frame.player != HOME:
        raise Failed(f"{why}: {describe(frame)}")
    return screen, frame


def wheel_still(session):
    """The wheel turned over the window must not move "@". Many terminals
    send arrow keys for it on the alternate screen, where there is nothing
    to scroll, unless the program turns that off; kitty does whenever mouse
    reporting is off. At HOME, the wheel is turned down (the wall is below)
    and then up (column 1 is open above), and Ctrl-L typed after it: the
    game's whole frame drawn for the Ctrl-L tells that it has read what
    the terminal sent for the wheel before it, and the screen must be
    the one before. Then Right must steer along row 4 at the same score:
    a game the wheel moved up is off row 4, whatever the screen showed.
    Starts and ends at HOME."""
    keys = session.terminal
    before, frame = at_home(session, "'@' against the wall at row 4, column 1")
    pid = session.game_pid()
    written = processes.bytes_written(pid)
    try:
        keys.turn_wheel((WHEEL_DOWN, WHEEL_CLICKS), (WHEEL_UP, WHEEL_CLICKS))
        keys.tap("ctrl+l")
        try:
            waiting.until("the wheel turned down and up, then Ctrl-L: the game drawing, "
                          "and waiting again", lambda: processes.bytes_written(pid) > written
                          and processes.waits_untimed(pid), waiting.STATE)
        except waiting.Timeout as timeout:
            raise Failed(f"{timeout}; {session.game_state()}") from None
        wait_screen(session, "the wheel turned down and up, then Ctrl-L: the screen as before",
                    before)
        for key, cell in (("Right", FAR_END), ("Left", HOME)):
            keys.tap(key)
            reach(session, f"{key} typed after the wheel", cell, frame.score)
    except Failed:
        back_home(session)
        raise
    return "still"


def write_as_another_program(session, data):
    """Writes to the game's terminal, not through the game."""
    with open(f"/proc/{session.game_pid()}/fd/1", "wb", buffering=0) as terminal:
        terminal.write(data)


def modes_left(session):
    """Each of LEFT_BEHIND written to the terminal by another program while
    the game stands still, then Ctrl-L: the whole frame the game draws must
    show the screen as before, the score line's letters and the maze's
    rows in place. Starts and ends at HOME."""
    before, _ = at_home(session, "'@' against the wall at row 4, column 1")
    pid = session.game_pid()
    try:
        for what, data in LEFT_BEHIND:
            write_as_another_program(session, data)
            written = processes.bytes_written(pid)
            session.terminal.tap("ctrl+l")
            try:
                waiting.until(f"{what} left, then Ctrl-L: the game drawing, and waiting again",
                              lambda: processes.bytes_written(pid) > written
                              and processes.waits_untimed(pid), waiting.STATE)
            except waiting.Timeout as timeout:
                raise Failed(f"{timeout}; {session.game_state()}") from None
            wait_screen(session, f"{what} left, then Ctrl-L: the screen as before", before)
    except Failed:
        write_as_another_program(session, PLAIN_MODES)
        session.terminal.tap("ctrl+l")
        raise
    return f"{len(LEFT_BEHIND)}/{len(LEFT_BEHIND)}"


def shrink_and_grow(session):
    """tmux's pair of resizes, to SHRUNK and back at once, sent while "@"
    runs along row 4; tmux itself resizes so to make a program redraw. The
    game reads the size once a frame and may read the same size both
    times, but the terminal has cut its screen all the same: a game that
    then draws only the cells that change leaves the maze cut. Once "@"
    rests at the end of each run, the whole screen must be what it was the
    last time "@" rested there. A pair the harness sent too late, with "@"
    already at rest, is not counted, and another run is made. Starts and
    ends at HOME."""
    terminal = session.terminal
    pid = session.game_pid()
    screens = {HOME: at_home(session, "'@' against the wall at row 4, column 1")[0]}
    terminal.tap("Right")
    reach(session, "Right typed", FAR_END)
    at_rest(session, "'@' at the end of row 4")
    screens[FAR_END] = settled(session.screen())
    where, pairs, runs = FAR_END, 0, 0
    shrink = f"resize-window -x {SHRUNK[0]} -y {SHRUNK[1]}"
    grow = f"resize-window -x {COLUMNS} -y {LINES}"
    try:
        while pairs < SHRINK_AND_GROW:
            if runs == 2 * SHRINK_AND_GROW:
                raise Failed(f"only {pairs} of {runs} pairs sent while '@' ran: the harness "
                             "too slow", f"{pairs}/{SHRINK_AND_GROW} sent")
            runs += 1
            key, goal = ("Left", HOME) if where == FAR_END else ("Right", FAR_END)
            terminal.tap(key)
            try:
                session.wait_frame(f"{key} typed: '@' on its way",
                                   lambda frame, start=where: frame.player not in (None, start))
            except waiting.Timeout as timeout:
                raise Failed(str(timeout)) from None
            terminal.command(shrink, grow)
            running = not processes.waits_untimed(pid)
            at_rest(session, "'@' at the end of its run, the window shrunk and grown back")
            try:
                wait_screen(session, f"{SHRUNK[0]}x{SHRUNK[1]} and back to {COLUMNS}x{LINES} "
                            f"while '@' ran ({pairs + 1} of {SHRINK_AND_GROW}): the screen as "
                            f"when '@' last rested at row {goal[0]}, column {goal[1]}",
                            screens[goal])
            except Failed as failure:
                failure.cell = f"cut at {pairs + 1}"
                raise
            where = goal
            pairs += running
    except Failed:
        # A cut screen stays until a whole frame: the checks after this
        # one need the maze.
        terminal.tap("ctrl+l")
        back_home(session)
        raise
    if where != HOME:
        terminal.tap("Left")
        reach(session, "Left typed", HOME)
    return f"{pairs}/{SHRINK_AND_GROW}"
