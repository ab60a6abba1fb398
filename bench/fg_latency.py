#!/usr/bin/env python3
"""How long `fg` takes to show a game that runs in the background.

A real interactive bash, in a pseudo-terminal read through libvterm, starts
the game with `labirint &`; bash sends no signal to a running job on `fg`,
so the game sees it only when it next looks. Each sample waits a random
time (up to 1.5 s) after the start, so that `fg` lands anywhere between two
looks, then times `fg` from the Enter to the game's own screen, and ends the
game with Ctrl-C. Prints the median and the worst of the samples, for the
game given and, with --before OLD_BINARY, for that one too.

Usage: bench/fg_latency.py [BINARY] [--before OLD_BINARY] [--samples N]
       (default: build/bench/labirint, 20 samples)
"""
import random
import statistics
import sys
import time

from played import Played

PROMPT = b"fg-bench> "
GAME_SCREEN = b"\x1b[?1049h"


def latencies(binary, samples):
    shell = Played(["/bin/bash", "--norc", "--noprofile", "-i"])
    try:
        if shell.until(lambda: shell.received.endswith((b"$ ", b"# "))) is None:
            sys.exit("bash showed no prompt")
        shell.type(b"PS1='fg-bench> '\r")
        shell.until(lambda: shell.received.endswith(PROMPT))
        times = []
        for _ in range(samples):
            mark = len(shell.received)
            shell.type(f"'{binary}' &\r".encode())
            if shell.until(lambda: b"[1] " in shell.received[mark:]
                           and shell.received.endswith(PROMPT)) is None:
                sys.exit("the game did not start in the background")
            shell.pump(random.uniform(0.0, 1.5))
            mark = len(shell.received)
            shell.type(b"fg\r")
            took = shell.until(lambda: GAME_SCREEN in shell.received[mark:], 10)
            if took is None:
                sys.exit("fg did not show the game")
            times.append(took)
            shell.type(b"\x03")
            mark = len(shell.received)
            shell.until(lambda: shell.received[mark:].endswith(PROMPT))
        return times
    finally:
        shell.close()


def report(label, times):
    print(f"{label}: median {statistics.median(times) * 1000:.0f} ms, "
          f"worst {max(times) * 1000:.0f} ms, best {min(times) * 1000:.0f} ms "
          f"over {len(times)} fg")


def main():
    arguments = sys.argv[1:]
    samples = 20
    before = None
    if "--samples" in arguments:
        at = arguments.index("--samples")
        samples = int(arguments[at + 1])
        del arguments[at:at + 2]
    if "--before" in arguments:
        at = arguments.index("--before")
        before = arguments[at + 1]
        del arguments[at:at + 2]
    binary = arguments[0] if arguments else "build/bench/labirint"
    if before:
        report("before", latencies(before, samples))
    report("now", latencies(binary, samples))


if __name__ == "__main__":
    main()
