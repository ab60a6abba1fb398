"""The maze's looks as a player sees them, read off each terminal's window
(the X server's pixels, see pixels.py), in windows of dark and of light
colours, and through tmux and GNU screen attached in an xterm: in colour,
the walls, the dots and "@" each drawn in a colour of its own, apart from
the background, and the floor left blank; with NO_COLOR=1, or TERM=vt100,
every glyph in the one colour of the window's text. Each look's contrast
ratio with the background is measured on the way, and printed; under 3:1
it fails, in colour or not."""
import dataclasses
import itertools
import os
import subprocess

import pixels
import session as sessions
import waiting
from checks import Failed, at_rest, first_frame, reach
from nested import ScreenInXterm, TmuxInXterm
from terminology import Terminology
from x_terminals import Kitty, Vte, XTerm

DARK_XTERM = ("-bg", "black", "-fg", "white")
LIGHT_XTERM = ("-bg", "white", "-fg", "black")
LIGHT_KITTY = ("-o", "foreground=#000000", "-o", "background=#ffffff")
LIGHT_VTE = ("--colours", "#000000", "#ffffff")
NO_COLOR = ("NO_COLOR=1",)

# Cells of the first frame once "@" has stopped at row 1, column 1 (by
# row and column of the maze, the score line below it), each among
# neighbours of its own kind where the maze has any.
CELLS = {"wall": (0, 12), "dot": (4, 20), "@": (1, 1), "floor": (1, 12), "score": (9, 0)}
GLYPHS = ("wall", "dot", "@")
# Two glyphs' colours at least this far apart (the sum of the channels'
# differences) are told apart at a glance.
DISTINCT = 60
# In one colour, every pixel of a glyph is a blend of it and the
# background, but for this much of a renderer's rounding.
BLEND = 24
# Under this, a look reads poorly (WCAG 2's least for large text and for
# what a user must make out in a picture). Every look in every view here
# reaches it: the eight colours' red and magenta, the game's, do on black
# and on white in each palette (the closest, xterm's bright magenta on
# white, 3.1:1), where its blue, the walls' before, fell to 1.8:1 on VTE's
# black.
LEAST_CONTRAST = 3.0


@dataclasses.dataclass(frozen=True)
class View:
    label: str
    kind: type
    belongs: str  # the terminal in run.py's list it is looked at with
    options: tuple = ()  # the window's, besides the suite's own
    environment: tuple = ()  # the game's
    coloured: bool = True
    # A view whose colours this one must show exactly: what tmux and
    # screen pass on is what the terminal outside them shows.
    same_as: str = None


VIEWS = [
    View("kitty, dark (its own)", Kitty, "kitty"),
    View("kitty, light", Kitty, "kitty", LIGHT_KITTY),
    View("kitty, NO_COLOR=1", Kitty, "kitty", environment=NO_COLOR, coloured=False),
    View("kitty, TERM=vt100", Kitty, "kitty", environment=("TERM=vt100",), coloured=False),
    View("VTE, dark (its own)", Vte, "vte"),
    View("VTE, light", Vte, "vte", LIGHT_VTE),
    View("VTE, light, NO_COLOR=1", Vte, "vte", LIGHT_VTE, NO_COLOR, coloured=False),
    View("xterm, dark", XTerm, "xterm", DARK_XTERM),
    View("xterm, light (its own)", XTerm, "xterm", LIGHT_XTERM),
    View("xterm, dark, NO_COLOR=1", XTerm, "xterm", DARK_XTERM, NO_COLOR, coloured=False),
    View("xterm, light, -tn vt100", XTerm, "xterm", LIGHT_XTERM + ("-tn", "vt100"),
         coloured=False),
    View("terminology, dark (its own)", Terminology, "terminology"),
    View("terminology, NO_COLOR=1", Terminology, "terminology", environment=NO_COLOR,
         coloured=False),
    View("tmux in xterm, dark", TmuxInXterm, "tmux", DARK_XTERM, same_as="xterm, dark"),
    View("tmux in xterm, dark, NO_COLOR=1", TmuxInXterm, "tmux", DARK_XTERM, NO_COLOR,
         coloured=False),
    View("screen in xterm, light", ScreenInXterm, "screen", LIGHT_XTERM,
         same_as="xterm, light (its own)"),
    View("screen in xterm, light, TERM=vt100", ScreenInXterm, "screen", LIGHT_XTERM,
         ("TERM=vt100",), coloured=False),
]


@dataclasses.dataclass
class Seen:
    background: tuple
    inks: dict  # by the name of a cell of CELLS: its glyph's colour, None if blank
    cells: dict  # by the same names: the cell's pixels


def look(view, game, shots):
    """The first frame in `view`, at rest, read off the window's pixels;
    the screenshot kept in the folder `shots` if one is named."""
    terminal = view.kind()
    terminal.window_options = view.options
    session = sessions.Session(terminal, game, view.environment)
    try:
        session.begin()
        first_frame(session)
        reach(session, "the start: '@' runs left and stops", (1, 1), 0)
        at_rest(session, "'@' against the wall at row 1, column 1")
        lines = session.screen()
        top = next(number for number, line in enumerate(lines) if sessions.WALL in line)
        left = lines[top].find(sessions.WALL)
        image = pixels.Image(*terminal.pixels())
    finally:
        session.end()
    if shots:
        name = "".join(c if c.isalnum() else "-" for c in view.label.lower()).strip("-")
        image.save(os.path.join(shots, f"{name}.png"))
    grid = pixels.Grid(image, sessions.COLUMNS, sessions.LINES)
    background = image.background()
    cells = {name: grid.cell(image, top + row, left + column)
             for name, (row, column) in CELLS.items()}
    return Seen(background, {name: pixels.ink(cell, background) for name, cell in cells.items()},
                cells)


def judge(view, seen):
    """What is wrong with `seen` for `view`, as sentences; none if right."""
    wrong = []
    if seen.inks["floor"] is not None:
        wrong.append(f"the floor is drawn in {pixels.hex_colour(seen.inks['floor'])}, "
                     f"not left blank")
    blank = [name for name in GLYPHS + ("score",) if seen.inks[name] is None]
    if blank:
        return wrong + [f"no glyph seen for {', '.join(blank)}"]
    for name in GLYPHS + ("score",):
        ratio = pixels.contrast(seen.inks[name], seen.background)
        if ratio < LEAST_CONTRAST:
            wrong.append(f"{name} reads poorly: {pixels.hex_colour(seen.inks[name])} on "
                         f"{pixels.hex_colour(seen.background)}, {ratio:.1f}:1, under "
                         f"{LEAST_CONTRAST:g}:1")
    if view.coloured:
        for a, b in itertools.combinations(GLYPHS, 2):
            if pixels.apart(seen.inks[a], seen.inks[b]) < DISTINCT:
                wrong.append(f"{a} and {b} alike: {pixels.hex_colour(seen.inks[a])}, "
                             f"{pixels.hex_colour(seen.inks[b])}")
        return wrong
    # The glyph drawn furthest from the background: of the one colour,
    # the others its blends.
    text = max((seen.inks[name] for name in GLYPHS + ("score",)),
               key=lambda ink: pixels.apart(ink, seen.background))
    for name in GLYPHS + ("score",):
        off = pixels.off_line(seen.cells[name], seen.background, text)
        if off > BLEND:
            wrong.append(f"{name} not in the text's one colour {pixels.hex_colour(text)}: "
                         f"{pixels.hex_colour(seen.inks[name])}, a pixel {off:.0f} off")
    return wrong


def passed_through(view, seen, seen_by_label):
    """What differs from the colours of the view `view` must match."""
    other = seen_by_label.get(view.same_as)
    if other is None:
        return []
    return [f"{name}: {pixels.hex_colour(seen.inks[name])} here, "
            f"{pixels.hex_colour(other.inks[name])} in {view.same_as}"
            for name in GLYPHS + ("score",) if seen.inks[name] != other.inks[name]] + \
        ([f"the background {pixels.hex_colour(seen.background)} here, "
          f"{pixels.hex_colour(other.background)} in {view.same_as}"]
         if seen.background != other.background else [])


def row(view, seen, wrong):
    """The view's row in the table of looks: each glyph's colour and its
    contrast ratio with the background."""
    cells = [view.label, pixels.hex_colour(seen.background)]
    for name in GLYPHS + ("score",):
        ink = seen.inks[name]
        if ink is None:
            cells.append("blank")
            continue
        ratio = pixels.contrast(ink, seen.background)
        low = " LOW" if ratio < LEAST_CONTRAST else ""
        cells.append(f"{pixels.hex_colour(ink)} {ratio:.1f}:1{low}")
    cells.append("ok" if not wrong else "FAIL")
    return cells


HEADER = ["view", "background", "wall", "dot", "@", "score", "verdict"]


def look_at_all(views, game, failures):
    """Looks at each of `views` in turn; returns the table's rows, and adds
    what went wrong to `failures`."""
    shots = os.environ.get("LABIRINT_SCREENSHOTS")
    if shots:
        os.makedirs(shots, exist_ok=True)
    rows, seen_by_label = [], {}
    for view in views:
        print(f"== colours: {view.label}", flush=True)
        try:
            seen = look(view, game, shots)
        except (Failed, waiting.Timeout, subprocess.SubprocessError, OSError, RuntimeError,
                StopIteration) as error:
            failures.append(f"colours, {view.label}: {error}")
            rows.append([view.label] + ["-"] * (len(HEADER) - 2) + ["FAIL"])
            continue
        seen_by_label[view.label] = seen
        wrong = judge(view, seen) + passed_through(view, seen, seen_by_label)
        failures.extend(f"colours, {view.label}: {sentence}" for sentence in wrong)
        rows.append(row(view, seen, wrong))
        print(f"  {rows[-1][-1]}", flush=True)
    return rows
