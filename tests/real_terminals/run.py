"""Plays the real game headless in real terminals under Xvfb: kitty, a VTE
terminal, xterm, tmux and GNU screen, through one table of checks
(checks.py), and prints a table of terminals by checks.

    /usr/bin/python3 tests/real_terminals/run.py path/to/labirint

Exits 1 if any check fails in any terminal."""
import os
import shutil
import signal
import subprocess
import sys

import waiting
from checks import CHECKS, Failed, Lost
from multiplexers import Screen, Tmux
from session import Session
from x_terminals import Kitty, Vte, XTerm
from xserver import Xvfb

TERMINALS = [Kitty, Vte, XTerm, Tmux, Screen]
TOOLS = ["Xvfb", "xdotool", "kitty", "xterm", "tmux", "screen", "bash", "stty"]


def play(terminal, game, failures):
    """Runs every check on one game in `terminal`; returns the row's cells,
    each its text and whether it passed (None where it does not apply)."""
    cells = {}
    session = Session(terminal, game)
    try:
        try:
            session.begin()
        except Exception as error:  # the terminal itself did not come up
            failures.append(f"{terminal.name}: start: {error}{log_tail(session)}")
            return {check.column: ("not run", False) for check in CHECKS}
        lost = None
        for check in CHECKS:
            if check.releases_only and not terminal.reports_releases:
                cells[check.column] = ("n/a", None)
            elif lost:
                cells[check.column] = ("not run", False)
            else:
                try:
                    cells[check.column] = (check.run(session), True)
                except Failed as failure:
                    cells[check.column] = (failure.cell, False)
                    failures.append(f"{terminal.name}, {check.column}: {failure}")
                    lost = isinstance(failure, Lost)
                except (waiting.Timeout, subprocess.SubprocessError, OSError, ValueError) as error:
                    cells[check.column] = ("FAIL", False)
                    failures.append(f"{terminal.name}, {check.column}: {error}"
                                    f"{log_tail(session)}")
                    lost = True
            print(f"  {check.column}: {cells[check.column][0]}", flush=True)
        return cells
    finally:
        session.end()


def log_tail(session):
    text = session.read("terminal.log")
    return "\n    terminal's log: " + "\n    ".join(text.splitlines()[-5:]) if text else ""


def print_table(rows):
    header = ["terminal"] + [check.column for check in CHECKS]
    table = [header] + [[name] + [cells[column][0] for column in header[1:]]
                        for name, cells in rows]
    widths = [max(len(row[i]) for row in table) for i in range(len(header))]
    for number, row in enumerate(table):
        print("| " + " | ".join(cell.ljust(width) for cell, width in zip(row, widths)) + " |")
        if number == 0:
            print("|" + "|".join("-" * (width + 2) for width in widths) + "|")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    game = sys.argv[1]
    missing = [tool for tool in TOOLS if not shutil.which(tool)]
    if missing or not os.access(game, os.X_OK):
        sys.exit(f"missing: {' '.join(missing or [game])}")
    # A SIGTERM (a CI timeout) ends the run through the finally blocks, which
    # take down every terminal and server started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    # Nothing of the terminal this suite itself runs in leaks into the ones
    # under test.
    for name in ("TMUX", "TMUX_PANE", "STY", "WINDOW", "KITTY_WINDOW_ID", "KITTY_LISTEN_ON",
                 "KITTY_PID", "VTE_VERSION", "WAYLAND_DISPLAY"):
        os.environ.pop(name, None)

    rows, failures = [], []
    with Xvfb() as server:
        os.environ["DISPLAY"] = server.display
        for kind in TERMINALS:
            terminal = kind()
            print(f"== {terminal.name}", flush=True)
            rows.append((terminal.name, play(terminal, game, failures)))

    print()
    print_table(rows)
    if failures:
        print("\nFailures:")
        for failure in failures:
            print(f"- {failure}")
    verdicts = [passed for _, row in rows for _, passed in row.values() if passed is not None]
    print(f"\n{verdicts.count(True)} passed, {verdicts.count(False)} failed")
    return 1 if failures or False in verdicts else 0


if __name__ == "__main__":
    sys.exit(main())
