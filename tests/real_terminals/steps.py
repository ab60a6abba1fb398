"""The checks and measurements, in the order one game in one terminal
meets them, and the checks made on a game of their own after it."""
import dataclasses

from checks import (cpu_game_waiting, cpu_sleep, ctrl_c, first_frame, held_keys, keyboard_flags,
                    letters, parked, release_and_tap, screen_restored, scrollback_added, steering,
                    turn_on_sight)
from disturbances import modes_left, shrink_and_grow, wheel_still
from resets import reset_then_arrow, reset_then_taps


@dataclasses.dataclass(frozen=True)
class Check:
    column: str
    run: object
    # The terminal's attribute that must be true for the check to apply.
    needs: str = None
    after: str = None  # the check whose last state this one starts from
    # Made on a game of its own, which it ends, from its first frame on:
    # what it does to the terminal would spoil the checks of the other.
    own_game: bool = False


@dataclasses.dataclass(frozen=True)
class Measure:
    """Figures, printed, never passed or failed, taken from the terminals
    that have `attribute` true."""
    what: str
    run: object
    attribute: str


STEPS = [
    Check("first frame", first_frame),
    Check("steering", steering),
    Check("letters", letters, after="steering"),
    Check("turn on sight", turn_on_sight, after="steering"),
    Check("parked", parked),
    Measure("the CPU time with the game waiting", cpu_game_waiting, "cpu_measured"),
    Check("wheel", wheel_still, needs="wheel_over_window"),
    Check("modes left", modes_left, needs="honours_margins"),
    Check("shrink, grow", shrink_and_grow, needs="resizes"),
    Check("held keys", held_keys, needs="reports_releases"),
    Check("release, tap", release_and_tap, needs="reports_releases", after="held keys"),
    Check("Ctrl-C, tty", ctrl_c),
    Measure("the CPU time with sleep", cpu_sleep, "cpu_measured"),
    Check("screen restored", screen_restored),
    Check("scrollback added", scrollback_added),
    Check("kbd flags after", keyboard_flags, needs="reports_releases"),
    Check("reset, taps", reset_then_taps, needs="reset_key", own_game=True),
    Check("reset, arrow", reset_then_arrow, needs="reset_key", own_game=True),
]
CHECKS = [step for step in STEPS if isinstance(step, Check)]
