"""Plays the real game headless in real terminals under Xvfb: kitty, a VTE
terminal, xterm, terminology, tmux, GNU screen and mosh, through one list
of checks and measurements (steps.py) on one game in each, and a game more
for each check that needs one of its own (kitty's reset), and prints a
table of terminals by checks, then a table of each kind of figure measured
on the way: how fast the harness and each terminal saw and passed on a
frame and a key while steering by sight, and the CPU time kitty and xterm
take with the game waiting in them and with `sleep` in its place. Those
figures are printed, never passed or failed; the maze's contrast with the
background is a check (colours.py). A check that finds what a terminal
is known to do (mosh keeps the game's last frame) is shown, and listed, but
does not fail.

    /usr/bin/python3 tests/real_terminals/run.py path/to/labirint [TERMINAL...]

Names of terminals (kitty, vte, xterm, terminology, tmux, screen, mosh)
after the game run those only, in the order given; "colours" among them
leaves out the player's checks and looks at the maze's colours alone
(colours.py), for the terminals named or for all. With LABIRINT_SCREENSHOTS
naming a folder, the screenshots of the colours are kept there. Exits 1 if
any check fails in any terminal."""
import os
import shutil
import signal
import subprocess
import sys

import colours
import waiting
from checks import Failed, Lost, first_frame
from multiplexers import Mosh, Screen, Tmux
from session import Session
from steps import CHECKS, STEPS, Check, Measure
from terminology import Terminology
from x_terminals import Kitty, Vte, XTerm
from xserver import Xvfb

TERMINALS = [Kitty, Vte, XTerm, Terminology, Tmux, Screen, Mosh]
TOOLS = ["Xvfb", "xdotool", "kitty", "xterm", "terminology", "tmux", "screen", "mosh-server",
         "mosh-client", "bash", "stty"]


def play(terminal, game, failures, notes, known):
    """Runs every check on one game in `terminal`, and each check that needs
    a game of its own on one more; returns the row's cells, each its text
    and whether it passed (None where it does not apply, or where the check
    found what the terminal is known to do), and the figures measured
    along the way."""
    cells = {}
    applies = [check for check in CHECKS
               if check.needs is None or getattr(terminal, check.needs, None)]
    for check in CHECKS:
        if check not in applies:
            cells[check.column] = ("n/a", None)
    session = Session(terminal, game)
    try:
        try:
            session.begin()
        except Exception as error:  # the terminal itself did not come up
            failures.append(f"{terminal.name}: start: {error}{log_tail(session)}")
            cells.update({check.column: ("not run", False) for check in applies})
            return cells, {}
        lost = False
        for step in STEPS:
            if isinstance(step, Measure):
                if getattr(terminal, step.attribute, False) and lost:
                    notes.append(f"{terminal.name}, {step.what}: the game was lost before")
                elif getattr(terminal, step.attribute, False):
                    try:
                        step.run(session)
                    except (Failed, waiting.Timeout, OSError, ValueError) as error:
                        notes.append(f"{terminal.name}, {step.what}: {error}")
                continue
            check = step
            if check not in applies or check.own_game:
                continue
            if lost:
                cells[check.column] = ("not run", False)
            elif check.after and cells[check.after][1] is False:
                cells[check.column] = ("not run", False)
                failures.append(f"{terminal.name}, {check.column}: not run: it starts where "
                                f"{check.after} leaves '@', and {check.after} failed")
            else:
                cells[check.column], lost = judge(terminal, check, session, failures, known)
            print(f"  {check.column}: {cells[check.column][0]}", flush=True)
        figures = session.figures
    finally:
        session.end()
    for check in applies:
        if check.own_game:
            cells[check.column] = own_game(terminal, game, check, failures, known)
            print(f"  {check.column}: {cells[check.column][0]}", flush=True)
    return cells, figures


def judge(terminal, check, session, failures, known):
    """Makes one check: its cell, and whether the game was lost by it."""
    try:
        return (check.run(session), True), False
    except Failed as failure:
        kind, cell = terminal.known.get(check.column, (None, None))
        if kind and isinstance(failure, kind):
            known.append(f"{terminal.name}, {check.column}: {failure}")
            return (cell, None), False
        failures.append(f"{terminal.name}, {check.column}: {failure}")
        return (failure.cell, False), isinstance(failure, Lost)
    except (waiting.Timeout, subprocess.SubprocessError, OSError, ValueError) as error:
        failures.append(f"{terminal.name}, {check.column}: {error}{log_tail(session)}")
        return ("FAIL", False), True


def own_game(terminal, game, check, failures, known):
    """Makes `check` on a game of its own, in `terminal` started anew, from
    the game's first frame on."""
    session = Session(terminal, game)
    try:
        try:
            session.begin()
        except Exception as error:  # the terminal itself did not come up
            failures.append(f"{terminal.name}, {check.column}: start: {error}"
                            f"{log_tail(session)}")
            return ("not run", False)
        start = Check(f"{check.column}, its first frame", first_frame)
        if judge(terminal, start, session, failures, known)[0][1] is False:
            return ("not run", False)
        return judge(terminal, check, session, failures, known)[0]
    finally:
        session.end()


def log_tail(session):
    text = session.read("terminal.log")
    return "\n    terminal's log: " + "\n    ".join(text.splitlines()[-5:]) if text else ""


def print_table(header, rows):
    table = [header] + rows
    widths = [max(len(row[i]) for row in table) for i in range(len(header))]
    for number, row in enumerate(table):
        print("| " + " | ".join(cell.ljust(width) for cell, width in zip(row, widths)) + " |")
        if number == 0:
            print("|" + "|".join("-" * (width + 2) for width in widths) + "|")


def print_figures(figures):
    """One table for each kind of figure, a row for each terminal that has
    it."""
    groups = {}
    for name, by_group in figures:
        for group, row in by_group.items():
            groups.setdefault(group, []).append((name, row))
    for group, rows in groups.items():
        columns = list(dict.fromkeys(column for _, row in rows for column in row))
        print(f"\n{group}:")
        print_table(["terminal"] + columns,
                    [[name] + [row.get(column, "-") for column in columns] for name, row in rows])


def main():
    by_name = {kind.name: kind for kind in TERMINALS}
    names = sys.argv[2:]
    if len(sys.argv) < 2 or any(name not in by_name and name != "colours" for name in names):
        sys.exit(__doc__)
    game = sys.argv[1]
    colours_only = "colours" in names
    kinds = [by_name[name] for name in names if name != "colours"] or TERMINALS
    views = [view for view in colours.VIEWS if view.belongs in {kind.name for kind in kinds}]
    if colours_only:
        kinds = []
    missing = [tool for tool in TOOLS if not shutil.which(tool)]
    if missing or not os.access(game, os.X_OK):
        sys.exit(f"missing: {' '.join(missing or [game])}")
    # A SIGTERM (a CI timeout) ends the run through the finally blocks, which
    # take down every terminal and server started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    # Started in the background by a shell without job control (a CI run
    # put behind `&`), the suite has SIGINT and SIGQUIT ignored, and
    # mosh-server hands that on to the game, which keeps a signal ignored
    # at its start ignored, as under nohup: Ctrl-C would not end it there.
    # The games under test start as from a user's shell, with both at their
    # defaults.
    signal.signal(signal.SIGINT, signal.default_int_handler)
    signal.signal(signal.SIGQUIT, signal.SIG_DFL)
    # Nothing of the terminal this suite itself runs in leaks into the ones
    # under test.
    for name in ("TMUX", "TMUX_PANE", "STY", "WINDOW", "KITTY_WINDOW_ID", "KITTY_LISTEN_ON",
                 "KITTY_PID", "VTE_VERSION", "WAYLAND_DISPLAY"):
        os.environ.pop(name, None)

    rows, figures, failures, notes, known = [], [], [], [], []
    with Xvfb() as server:
        os.environ["DISPLAY"] = server.display
        for kind in kinds:
            terminal = kind()
            print(f"== {terminal.name}", flush=True)
            cells, measured = play(terminal, game, failures, notes, known)
            rows.append((terminal.name, cells))
            figures.append((terminal.name, measured))
        looks = colours.look_at_all(views, game, failures)

    print()
    if rows:
        columns = [check.column for check in CHECKS]
        print_table(["terminal"] + columns,
                    [[name] + [cells[column][0] for column in columns] for name, cells in rows])
    print_figures(figures)
    if looks:
        print(f"\nThe maze's looks: each glyph's colour and its contrast with the background "
              f"(LOW, a failure: under {colours.LEAST_CONTRAST:g}:1):")
        print_table(colours.HEADER, looks)
    if known:
        print("\nWhat the terminal is known to do, found again (not failed):")
        for result in known:
            print(f"- {result}")
    if notes:
        print("\nNot measured:")
        for note in notes:
            print(f"- {note}")
    if failures:
        print("\nFailures:")
        for failure in failures:
            print(f"- {failure}")
    verdicts = [passed for _, row in rows for _, passed in row.values() if passed is not None]
    verdicts += [look[-1] == "ok" for look in looks]
    print(f"\n{verdicts.count(True)} passed, {verdicts.count(False)} failed")
    return 1 if failures or False in verdicts else 0


if __name__ == "__main__":
    sys.exit(main())
