"""terminology, the EFL terminal, read off its window's pixels: nothing in
it tells what it shows."""
import hashlib
import os
import signal

import processes
import session
import waiting
from x_terminals import XTerminal

# Every character the game draws is among these.
PRINTABLE = "".join(chr(code) for code in range(0x21, 0x7F))
# A cell whose pixels are none of the characters learnt: the cursor, for one.
UNKNOWN = "\N{REPLACEMENT CHARACTER}"
# What terminology reads its configuration and caches by: each run has its
# own, and the program in the terminal gets the harness's back.
HOME_VARIABLES = ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR")


def covers(seen, shown):
    """Whether a line read before shows as `shown` now, but for the cells
    that were not made out, such as the cursor's."""
    width = max(len(seen), len(shown))
    return all(before in (now, UNKNOWN) for before, now in
               zip(seen.ljust(width), shown.ljust(width)))


class Terminology(XTerminal):
    """terminology, the EFL terminal. Nothing in it tells what it shows, so
    its window is read off the X server, as a player sees it: in a bitmap
    font of those it ships, each glyph fills its cell and nothing beyond,
    so a cell's pixels name its character. Which pixels name which
    character is learnt at the start from a terminology of its own that
    shows them all. Nothing tells the length of its scrollback either: it
    is counted by scrolling the view (see scrollback).

    Two things of a bare X server would keep it from being played as on a
    desktop. Its toolkit, Elementary, draws nothing into a window until a
    window manager marks it as taken on (WM_STATE NormalState): the
    harness, which runs no window manager, does so. And on a first run,
    with no configuration yet, it lays a "Scale" dialog over the terminal,
    which takes every key, Ctrl-C too, until someone clicks Done:
    --no-wizard leaves it out."""

    name = "terminology"
    # Of the bitmap fonts terminology ships, one whose glyphs stay within
    # their cells: a glyph that reached into the next cell would make that
    # cell's pixels depend on its neighbour.
    font = "7x14.pcf"
    glyphs = None
    cell = None  # its width and height in pixels
    background = None  # the 4 bytes of a blank pixel

    def command(self, title):
        return ["terminology", "--no-wizard=true", "--cursor-blink=false", "-f", self.font,
                "-g", f"{session.COLUMNS}x{session.LINES}", "-T", title, "-e"]

    def start(self, folder, argv):
        self.home = os.path.join(folder, "terminology")
        os.mkdir(self.home)
        environment = {name: value for name, value in os.environ.items()
                       if name not in HOME_VARIABLES}
        environment.update(HOME=self.home, EINA_LOG_BACKTRACE="-1")
        # No argument after -e may start with "-": terminology would take it
        # for an option of its own.
        restore = ["env", *(f"{name}={os.environ[name]}" for name in HOME_VARIABLES
                            if name in os.environ)]
        self.glyphs = self.learn_glyphs(folder, environment)
        self.lines = {}  # by a digest of their pixels
        self.launch(folder, [*self.command(self.title), *restore, *argv], env=environment)
        self.focus(self.title)

    def mapped(self):
        self.mark_normal()

    def learn_glyphs(self, folder, environment):
        """Shows every printable character, plain and bold, and a blank, in
        a terminology of its own, and returns the characters by their
        cells' shapes."""
        half = len(PRINTABLE) // 2
        places = [[(line, column) for column in range(half)] +
                  [(line + 1, column) for column in range(len(PRINTABLE) - half)]
                  for line in (0, 2)]
        blank = (session.LINES - 1, session.COLUMNS - 1)
        chart = os.path.join(folder, "glyphs")
        with open(chart, "w") as file:
            file.write("\033[?25l\033[H\033[2J" + PRINTABLE[:half] + "\r\n" + PRINTABLE[half:] +
                       "\r\n\033[1m" + PRINTABLE[:half] + "\r\n" + PRINTABLE[half:] + "\033[m")
        self.launch(folder, [*self.command(self.title + "-glyphs"), "sh",
                             os.path.join(session.HERE, "show.sh"), chart], env=environment)
        try:
            self.focus(self.title + "-glyphs")

            def shown():
                # Each character drawn, in one go: in each weight, all the
                # cells differ.
                bands = self.bands()
                self.background = bands[blank[0]][0][blank[1] * self.cell[0] * 4:][:4]
                cells = [self.cells(band) for band in bands]
                for weight in places:
                    shapes = [cells[line][column] for line, column in weight + [blank]]
                    if len(set(shapes)) != len(shapes):
                        return None
                return cells
            cells = waiting.until("terminology showing every printable character", shown,
                                  waiting.START)
        finally:
            self.stop()
        glyphs = {cells[line][column]: character for weight in places
                  for (line, column), character in zip(weight, PRINTABLE)}
        glyphs[cells[blank[0]][blank[1]]] = " "
        return glyphs

    def bands(self):
        """The pixels of each line of the grid, a row of pixels after
        another. terminology sizes its window to the grid and a margin of
        a pixel or two around it."""
        width, height, rows = self.pixels()
        self.cell = width // session.COLUMNS, height // session.LINES
        across, down = self.cell
        left = (width - across * session.COLUMNS) // 2 * 4
        right = left + across * session.COLUMNS * 4
        top = (height - down * session.LINES) // 2
        return [[row[left:right] for row in rows[top + line * down : top + (line + 1) * down]]
                for line in range(session.LINES)]

    def cells(self, band):
        """The shape of each cell of a line: which of its pixels are not the
        background. The game draws in colour, the characters were learnt
        in the terminal's own."""
        size = self.cell[0] * 4
        background = self.background
        return [bytes(pixel != background for row in band
                      for pixel in (row[x : x + 4]
                                    for x in range(column * size, (column + 1) * size, 4)))
                for column in range(session.COLUMNS)]

    def screen(self):
        # A line is made out cell by cell once: most lines stay as they
        # were between two reads, and the read must keep up with frames
        # that show for 50 ms.
        lines = []
        for band in self.bands():
            key = hashlib.blake2b(b"".join(band), digest_size=16).digest()
            if key not in self.lines:
                self.lines[key] = "".join(self.glyphs.get(cell, UNKNOWN)
                                          for cell in self.cells(band)).rstrip()
            lines.append(self.lines[key])
        return lines

    def scrollback(self):
        """Scrolls the view up a line at a time (Shift+Up) until the first
        line the wrapper printed shows at the top, and then back to the
        bottom (Shift+End): the lines scrolled are those of the
        scrollback. The wrapper's shell prints nothing meanwhile. The
        cursor shows only in the view at the bottom. A step is seen by the
        lines moving down one: were more lines alike in a row than the
        screen has, a step would change nothing, and the count would end
        in a timeout rather than a wrong number."""
        bottom = self.screen()
        view, lines = bottom, 0
        while view[0] != session.FIRST_USER_LINE:
            self.tap("shift+Up")
            above = view

            def moved():
                now = self.screen()
                return now if now != above and all(
                    covers(seen, shown) for seen, shown in zip(above[:-1], now[1:])) else None
            view = waiting.until(f"terminology's view scrolled {lines + 1} lines up, "
                                 f"'{session.FIRST_USER_LINE}' not yet at its top",
                                 moved, waiting.COMMAND)
            lines += 1
        self.tap("shift+End")
        waiting.until("terminology's view back at the bottom",
                      lambda: self.screen() == bottom, waiting.COMMAND)
        return lines

    def stop(self):
        super().stop()
        # efreetd, the desktop file cache terminology starts, leaves its
        # session, and so the process group stop() ends, to quit on its own
        # some seconds after terminology: it is known by this run's HOME.
        for pid in processes.with_variable("HOME", getattr(self, "home", None)):
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
