#!/usr/bin/env python3
"""What one frame of labirint costs, measured on the real binary.

Plays the game in a pseudo-terminal, with no keys and then with a stream of
arrow keys, beside a baseline that draws the same frames the way the
original's platform layer does (a shell command clears the screen, then each
line is flushed on its own), and prints one Markdown table.

The machines this runs on are shared and noisy, so every time is the median
of several runs, and times are compared with a yardstick measured in the
same run rather than read on their own.

Usage: bench/frame_cost.py [BUILD_DIR]   (default: build/bench)
Needs: python3 and strace; the bench preset built.
"""
import os
import pty
import re
import select
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import fcntl
import time

RUNS = 5
SECONDS = 4.0
ARROWS = [b"\x1b[C", b"\x1b[B", b"\x1b[D", b"\x1b[A"]


def spawn(argv):
    pid, fd = pty.fork()
    if pid == 0:
        os.execv(argv[0], argv)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    return pid, fd


def peak_memory_kib(pid):
    """The process's own high-water mark; the rusage figure would also count
    the Python process it was forked from."""
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def cpu_seconds(pid):
    """CPU time of the process so far, to the nanosecond, plus that of the
    children it has waited for (the baseline's shells), to the clock tick."""
    with open(f"/proc/{pid}/schedstat") as schedstat:
        own = int(schedstat.read().split()[0]) / 1e9
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    children = (int(fields[13]) + int(fields[14])) / os.sysconf("SC_CLK_TCK")
    return own + children


def play(argv, seconds, with_keys):
    """Runs argv in a pseudo-terminal; returns (frames, cpu seconds, peak KiB)
    for the steady play after the first frame, start-up left aside."""
    pid, fd = spawn(argv)
    output = bytearray()
    end = time.monotonic() + seconds
    next_key = time.monotonic()
    keys = 0
    first = None  # (frames, cpu) when the first frame was seen
    while time.monotonic() < end:
        if with_keys and time.monotonic() >= next_key:
            os.write(fd, ARROWS[keys % len(ARROWS)])
            keys += 1
            next_key += 0.05
        ready, _, _ = select.select([fd], [], [], 0.01)
        if ready:
            try:
                output += os.read(fd, 65536)
            except OSError:
                break
        if first is None and b"Scor: " in output:
            first = (output.count(b"Scor: "), cpu_seconds(pid))
    frames = output.count(b"Scor: ") - first[0]
    cpu = cpu_seconds(pid) - first[1]
    peak = peak_memory_kib(pid)
    # The whole process group: under strace, the game as well as strace.
    os.killpg(pid, signal.SIGTERM)
    os.waitpid(pid, 0)
    os.close(fd)
    return frames, cpu, peak


def cpu_per_frame(argv, with_keys, frames_in=None):
    """Median CPU time per frame. A program that draws no frames is given
    the game's frame count over the same time (`frames_in` seconds per frame)."""
    samples = []
    peaks = []
    for _ in range(RUNS):
        frames, cpu, peak = play(argv, SECONDS, with_keys)
        if frames_in:
            frames = SECONDS / frames_in
        samples.append(cpu / max(frames, 1))
        peaks.append(peak)
    return statistics.median(samples), max(peaks)


def time_to_first_frame(argv, marker):
    samples = []
    for _ in range(RUNS * 4):
        start = time.monotonic()
        pid, fd = spawn(argv)
        output = bytearray()
        while marker not in output:
            ready, _, _ = select.select([fd], [], [], 5)
            if not ready:
                break
            try:
                output += os.read(fd, 65536)
            except OSError:
                break
        samples.append(time.monotonic() - start)
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        os.waitpid(pid, 0)
        os.close(fd)
    return statistics.median(samples)


CALL = re.compile(r"^\d+\s+(\w+)\((\d*)(.*)=\s*(-?\d+)")


def system_calls(argv, with_keys):
    """Steady play under strace: calls per frame by kind, writes and bytes."""
    with tempfile.TemporaryDirectory() as folder:
        trace = os.path.join(folder, "trace")
        play(["/usr/bin/strace", "-f", "-s", "512", "-o", trace, "--"] + argv, SECONDS, with_keys)
        with open(trace, errors="replace") as lines:
            calls = [CALL.match(line) for line in lines]
    calls = [c for c in calls if c]
    frames = [i for i, c in enumerate(calls)
              if c.group(1) == "write" and c.group(2) == "1" and "Scor" in c.group(3)]
    # From the third frame to the last: start-up and the way out left aside.
    window = calls[frames[2]:frames[-1]]
    count = len(frames) - 3
    kinds = {}
    for c in window:
        kinds[c.group(1)] = kinds.get(c.group(1), 0) + 1
    writes = [c for c in window if c.group(1) == "write"]
    written = sum(max(int(c.group(4)), 0) for c in writes)
    return ({k: v / count for k, v in sorted(kinds.items())}, len(writes) / count,
            written / count)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/bench"
    game = [os.path.join(build, "labirint")]
    baseline = [os.path.join(build, "bench", "labirint_baseline")]
    trivial = [os.path.join(build, "bench", "labirint_trivial")]
    sleeper = [os.path.join(build, "bench", "labirint_sleeper")]
    for program in (game, baseline, trivial, sleeper):
        if not os.access(program[0], os.X_OK):
            sys.exit(f"{program[0]} is missing: cmake --preset bench && cmake --build --preset bench")

    rows = []
    for label, keys in (("no keys", False), ("arrow keys", True)):
        ours, peak = cpu_per_frame(game, keys)
        theirs, _ = cpu_per_frame(baseline, keys)
        floor, _ = cpu_per_frame(sleeper, keys, frames_in=0.05)
        kinds, writes, written = system_calls(game, keys)
        rows.append((label, ours, theirs, kinds, writes, written, peak, floor))

    first = time_to_first_frame(game, b"Scor: 0")
    start = time_to_first_frame(trivial, b"Scor: 0")

    print("| figure | no keys | arrow keys | target |")
    print("|---|---|---|---|")
    print("| CPU time per frame, labirint | " +
          " | ".join(f"{r[1] * 1e6:.1f} µs" for r in rows) + " | |")
    print("| CPU time per frame, baseline (shell clear, line flushes) | " +
          " | ".join(f"{r[2] * 1e6:.0f} µs" for r in rows) + " | |")
    print("| labirint / baseline | " +
          " | ".join(f"1/{r[2] / r[1]:.0f}" for r in rows) + " | at most 1/100 |")
    print("| CPU time per 50 ms sleep, a program that only sleeps | " +
          " | ".join(f"{r[7] * 1e6:.1f} µs" for r in rows) + " | |")
    print("| labirint / that floor | " +
          " | ".join(f"{r[1] / r[7]:.2f}" for r in rows) + " | |")
    print("| system calls per frame | " +
          " | ".join(f"{sum(r[3].values()):.2f} (" +
                     ", ".join(f"{k} {v:.2f}" for k, v in r[3].items()) + ")" for r in rows) +
          " | at most 3 |")
    print("| writes per frame | " + " | ".join(f"{r[4]:.2f}" for r in rows) + " | at most 1 |")
    print("| bytes written per frame | " + " | ".join(f"{r[5]:.0f}" for r in rows) +
          " | at most 320 |")
    print("| peak resident memory | " + " | ".join(f"{r[6] / 1024:.1f} MiB" for r in rows) +
          " | at most 4 MiB |")
    print(f"| time to first frame / trivial program's start-up | "
          f"{first * 1e3:.2f} ms / {start * 1e3:.2f} ms = {first / start:.2f} | | at most 3 |")


if __name__ == "__main__":
    main()
