#!/usr/bin/env python3
"""What labirint costs, measured on the real binary in a pseudo-terminal.

Prints one Markdown table: a game standing still, a run of 25 cells, the
whole maze drawn again, steady play against a baseline that draws every
frame as a shell-clearing loop would, the time from a key to its move,
play through a slow link, memory and start-up. With --before OLD_BINARY it
measures that binary too, in the same run, and shows the two side by side.

The machines this runs on are shared and noisy, so every time is the median
of several runs, and CPU times are compared with yardsticks measured in the
same run rather than read on their own.

The game's own figures (not the --before binary's) must hold two bounds,
or the script says which failed and exits 1: at most MOST_BYTES_PER_MOVE
bytes per move on the straight run, and at least LEAST_SLOW_MOVES moves a
second through the slow link.

Usage: bench/frame_cost.py [BUILD_DIR] [--before OLD_BINARY]  (default: build/bench)
Needs: python3, strace and libvterm (Debian: libvterm0); the bench preset built.
"""
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from played import Played

RUNS = 5
PLAY_SECONDS = 4.0
PARKED_SECONDS = 3.0
SLOW_LINK = 960  # bytes a second: a 9600-baud serial line
ARROWS = [b"\x1b[C", b"\x1b[B", b"\x1b[D", b"\x1b[A"]
RIGHT, DOWN, UP, CTRL_C, CTRL_L = b"\x1b[C", b"\x1b[B", b"\x1b[A", b"\x03", b"\x0c"

# The maze: "@" starts at row 1, column 2 and steps left to column 1. Row 1
# is open to column 26; from there column 26 is open down to row 4.
START, RUN_END, COLUMN_END = (1, 1), (1, 26), (4, 26)
RUN_CELLS = 25
# A move in colour sends the looks of the two cells that change, and the
# terminal's own look back after them: more than the 25 bytes of a plain
# move, but no more than this. And the slow link still keeps up with
# nearly the 20 moves a second the game makes.
MOST_BYTES_PER_MOVE = 40
LEAST_SLOW_MOVES = 18


def started(argv, read_limit=None, environment=None):
    game = Played(argv, read_limit, environment)
    if game.until(lambda: game.score() == 0 and game.player() is not None) is None:
        game.close()
        sys.exit(f"{argv[0]}: no first frame")
    return game


def counting_calls(game, action):
    """Runs `action` with strace counting the game's system calls meanwhile."""
    with tempfile.TemporaryDirectory() as folder:
        summary = os.path.join(folder, "summary")
        tracer = subprocess.Popen(["strace", "-c", "-f", "-p", str(game.pid), "-o", summary],
                                  stderr=subprocess.PIPE, text=True)
        for line in tracer.stderr:  # attached once it says so
            if "attached" in line:
                break
        action()
        tracer.send_signal(signal.SIGINT)
        tracer.wait()
        with open(summary) as lines:
            totals = [line for line in lines if line.rstrip().endswith("total")]
    fields = totals[0].split() if totals else []
    return int(fields[3]) if len(fields) >= 5 else 0


def parked(argv):
    """A game still against a wall with no key: what a second of it costs."""
    game = started(argv)
    game.still()
    # Attaching strace wakes the game itself, so its wake-ups are counted
    # over a window of their own.
    before = (game.written(), game.wakeups())
    game.pump(PARKED_SECONDS)
    written, wakeups = game.written() - before[0], game.wakeups() - before[1]
    calls = counting_calls(game, lambda: game.pump(PARKED_SECONDS))
    game.close()
    return written / PARKED_SECONDS, calls / PARKED_SECONDS, wakeups / PARKED_SECONDS


def run(argv):
    """One run to the right along row 1: bytes and system calls per move."""
    game = started(argv)
    game.still()
    before = game.written()
    calls = counting_calls(game, lambda: (game.type(RIGHT), game.until(game.at(RUN_END))))
    written = game.written() - before
    game.close()
    return written / RUN_CELLS, calls / RUN_CELLS


def whole_frame(argv, environment=None):
    """The bytes of the whole maze drawn again (Ctrl-L) while "@" stands
    still against the wall at the start, where it writes nothing else."""
    game = started(argv, environment=environment)
    game.still()
    before = game.written()
    game.type(CTRL_L)
    game.until(lambda: game.written() > before, 5)
    game.still()
    written = game.written() - before
    game.close()
    return written


def cpu_per_second(argv):
    """Median CPU time per second of play with an arrow every frame."""
    samples, peaks = [], []
    for _ in range(RUNS):
        game = started(argv)
        start = game.cpu()
        end = time.monotonic() + PLAY_SECONDS
        keys = 0
        while time.monotonic() < end:
            game.type(ARROWS[keys % len(ARROWS)])
            keys += 1
            game.pump(0.05)
        samples.append((game.cpu() - start) / PLAY_SECONDS)
        peaks.append(game.peak_kib())
        game.close()
    return statistics.median(samples), max(peaks)


def key_to_move(argv, samples=20):
    """From a game standing still, the median time from a key to its move
    on the screen: down column 26 and back up, one key each way."""
    game = started(argv)
    game.type(RIGHT)
    game.until(game.at(RUN_END))
    times = []
    for sample in range(samples):
        game.still()
        key, first = (DOWN, (2, 26)) if sample % 2 == 0 else (UP, (3, 26))
        game.type(key)
        took = game.until(game.at(first), 5)
        if took is not None:
            times.append(took)
        game.until(game.at(COLUMN_END if key == DOWN else RUN_END))
    game.close()
    return statistics.median(times) if times else float("nan")


def slow_link(argv):
    """Through a terminal side that reads SLOW_LINK bytes a second: moves a
    second on a 25-cell run, and how long after Ctrl-C the user's own
    screen comes back."""
    game = started(argv, SLOW_LINK)
    game.still(quiet=1.0)
    game.type(RIGHT)
    took = game.until(game.at(RUN_END), 60)
    moves = RUN_CELLS / took if took else float("nan")
    game.type(CTRL_C)
    back = game.until(lambda: b"\x1b[?1049l" in game.received, 60)
    game.close()
    return moves, back


def first_frame(argv):
    samples = []
    for _ in range(RUNS * 4):
        start = time.monotonic()
        game = Played(argv)
        game.until(lambda: b"Scor: 0" in game.received, 5)
        samples.append(time.monotonic() - start)
        game.close()
    return statistics.median(samples)


def measure(game):
    figures = {}
    figures["parked"] = parked(game)
    figures["run"] = run(game)
    figures["whole"] = whole_frame(game), whole_frame(game, {"NO_COLOR": "1"})
    figures["cpu"], figures["peak"] = cpu_per_second(game)
    figures["key"] = key_to_move(game)
    figures["slow"] = slow_link(game)
    figures["first"] = first_frame(game)
    return figures


def main():
    arguments = sys.argv[1:]
    before = None
    if "--before" in arguments:
        at = arguments.index("--before")
        before = arguments[at + 1]
        del arguments[at:at + 2]
    build = arguments[0] if arguments else "build/bench"
    game = [os.path.join(build, "labirint")]
    baseline = [os.path.join(build, "bench", "labirint_baseline")]
    trivial = [os.path.join(build, "bench", "labirint_trivial")]
    for program in [game, baseline, trivial] + ([[before]] if before else []):
        if not os.access(program[0], os.X_OK):
            sys.exit(f"{program[0]} is missing: cmake --preset bench && cmake --build --preset bench")

    measured = [("now", measure(game))]
    if before:
        measured.insert(0, ("before", measure([before])))
    base_cpu, _ = cpu_per_second(baseline)
    start = first_frame(trivial)

    def row(label, show, target=""):
        print(f"| {label} | " + " | ".join(show(f) for _, f in measured) + f" | {target} |")

    print("| figure | " + " | ".join(name for name, _ in measured) + " | target |")
    print("|---|" + "---|" * len(measured) + "---|")
    row("standing still: bytes written a second", lambda f: f"{f['parked'][0]:.0f}", "0")
    row("standing still: system calls a second", lambda f: f"{f['parked'][1]:.1f}", "0")
    row("standing still: wake-ups a second", lambda f: f"{f['parked'][2]:.1f}", "0")
    row(f"a {RUN_CELLS}-cell run: bytes per move", lambda f: f"{f['run'][0]:.1f}",
        f"at most {MOST_BYTES_PER_MOVE}")
    row(f"a {RUN_CELLS}-cell run: system calls per move", lambda f: f"{f['run'][1]:.2f}")
    row("the whole maze again (Ctrl-L): bytes, and with NO_COLOR=1",
        lambda f: f"{f['whole'][0]} / {f['whole'][1]}")
    row("CPU per second of play, an arrow every frame", lambda f: f"{f['cpu'] * 1e3:.2f} ms")
    row("the same, baseline (shell clear, line flushes)", lambda f: f"{base_cpu * 1e3:.0f} ms")
    row("labirint / baseline", lambda f: f"1/{base_cpu / f['cpu']:.0f}", "at most 1/100")
    row("standing still, key to move on screen (median)", lambda f: f"{f['key'] * 1e3:.1f} ms",
        "under 10 ms")
    row(f"through {SLOW_LINK} bytes/s: moves a second", lambda f: f"{f['slow'][0]:.1f}",
        f"at least {LEAST_SLOW_MOVES}")
    row(f"through {SLOW_LINK} bytes/s: Ctrl-C to the user's screen",
        lambda f: f"{f['slow'][1]:.2f} s" if f["slow"][1] is not None else "never")
    row("peak resident memory", lambda f: f"{f['peak'] / 1024:.1f} MiB", "at most 4 MiB")
    row("time to first frame / trivial program's start-up",
        lambda f: f"{f['first'] * 1e3:.1f} ms / {start * 1e3:.1f} ms = {f['first'] / start:.2f}",
        "at most 3")
    return out_of_bounds(measured[-1][1])


def out_of_bounds(figures):
    """Exits 1, saying why, if the game's figures break a bound."""
    broken = []
    if not figures["run"][0] <= MOST_BYTES_PER_MOVE:
        broken.append(f"{figures['run'][0]:.1f} bytes per move on a {RUN_CELLS}-cell run, "
                      f"over {MOST_BYTES_PER_MOVE}")
    # A run that never ended, through the slow link, measured nan: not a pass.
    if not figures["slow"][0] >= LEAST_SLOW_MOVES:
        broken.append(f"{figures['slow'][0]:.1f} moves a second through {SLOW_LINK} bytes/s, "
                      f"under {LEAST_SLOW_MOVES}")
    for sentence in broken:
        print(f"FAILED: {sentence}", file=sys.stderr)
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
