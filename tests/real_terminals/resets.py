"""Checks of kitty's own reset (Ctrl+Shift+Delete), each on a game of its
own: it puts every mode back as at kitty's start, the keyboard flags the
game pushed among them, blanks the screen, and says nothing to the game.
After it kitty sends a plain press for an arrow and no release."""
import time

import waiting
from checks import Failed, at_rest, ctrl_c, keyboard_flags, reach
from disturbances import FAR_END, HOME

# After kitty's reset and Ctrl-L, from row 1, column 1: each arrow tapped
# must steer, and none may stay down and win the frames after it.
TAPS = (("Down", (4, 1), 0), ("Right", (4, 26), 110), ("Up", (1, 26), 140),
        ("Left", (1, 1), 140))
# The game asks whether releases still come at the first arrow pressed
# after this long without a key event, in seconds; and a margin.
KEY_PAUSE = 0.5 + 0.2


def reset_then_taps(session):
    """kitty's own reset (Ctrl+Shift+Delete) puts every mode back as at
    its start, the keyboard flags the game pushed among them, and says
    nothing to the game: kitty sends a plain press for an arrow and no
    release from then on. Ctrl-L, typed to get the screen back, must give
    the keys back too: each arrow tapped after it steers "@" in turn. A
    game that still trusts releases takes a tapped arrow for one held for
    good, and it wins every frame after. A second Ctrl-L must not push the
    flags once more: after Ctrl-C, the flags must be 0. kitty keeps a stack
    of flags for each screen, and its reset leaves the alternate one: what
    a game pushes on the normal screen after it is still there after the
    game, unless popped."""
    keys = session.terminal
    reach(session, "the start: '@' runs left and stops", (1, 1), 0)
    at_rest(session, "'@' against the wall at row 1, column 1")
    keys.tap(keys.reset_key)
    try:
        waiting.until("kitty's reset: the screen cleared", lambda: session.frame() is None,
                      waiting.STATE)
    except waiting.Timeout as timeout:
        raise Failed(str(timeout)) from None
    keys.tap("ctrl+l")
    reach(session, "Ctrl-L after the reset: the maze back", (1, 1), 0)
    for key, cell, score in TAPS:
        keys.tap(key)
        reach(session, f"{key} tapped after the reset and Ctrl-L", cell, score)
    keys.tap("ctrl+l")
    keys.tap("Down")
    reach(session, "a second Ctrl-L, then Down tapped", HOME, TAPS[-1][2])
    ctrl_c(session)
    keyboard_flags(session)
    return "ok"


def reset_then_arrow(session):
    """kitty's reset, with no Ctrl-L after it: the screen blank, releases
    no longer reported, and nothing said to the game. The first arrow
    tapped after a pause of the keys must bring the whole maze back at
    once, and count as a tap: a game that takes it as held draws "@" alone
    on the blank screen. The pause is the game's rule, a time without keys,
    so it is waited out once the game has taken in the last of them."""
    keys = session.terminal
    reach(session, "the start: '@' runs left and stops", (1, 1), 0)
    for key, cell in (("Down", HOME), ("Up", (1, 1))):
        keys.tap(key)
        reach(session, f"{key} tapped", cell, 0)
    at_rest(session, "'@' against the wall at row 1, column 1")
    keys.tap(keys.reset_key)
    try:
        waiting.until("kitty's reset: the screen cleared", lambda: session.frame() is None,
                      waiting.STATE)
    except waiting.Timeout as timeout:
        raise Failed(str(timeout)) from None
    time.sleep(KEY_PAUSE)
    keys.tap("Right")
    reach(session, "Right tapped after the reset and a pause: the whole maze", (1, 26), 10)
    keys.tap("Down")
    reach(session, "then Down tapped", FAR_END, 40)
    ctrl_c(session)
    keyboard_flags(session)
    return "ok"
