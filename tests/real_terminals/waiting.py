"""Waiting for a state, never for a fixed time. The machines these tests run
on are shared and noisy, so every limit is generous: a limit only bounds how
long a failure takes to report, never how long a pass takes."""
import time

START = 60  # a server or terminal up, showing what it was started with
STATE = 20  # the game showing what a key should bring about
COMMAND = 30  # one command to a terminal's remote control
POLL = 0.05
FAST_POLL = 0.001  # for an answer due within milliseconds


class Timeout(Exception):
    pass


def until(what, probe, limit, poll=POLL):
    """The first true value `probe` returns; Timeout after `limit` seconds."""
    deadline = time.monotonic() + limit
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise Timeout(f"{what}: not seen within {limit:g} s")
        time.sleep(poll)
