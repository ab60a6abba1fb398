"""The terminal emulators with windows of their own on the X server: kitty,
xterm, a VTE terminal and terminology. Each is typed into from the X
keyboard, and read back through the terminal's own means, or, where it has
none, off its window's pixels."""
import glob
import hashlib
import json
import os
import re
import select
import signal
import socket
import subprocess

import processes
import session
import waiting
from xserver import XKeyboard, xdotool

WHEEL_UP, WHEEL_DOWN = 4, 5  # the X buttons of a turn of the wheel
# The version a remote control command names: kitty refuses a command from
# a newer kitty than itself, and get-text has been the same since this one.
KITTY_PROTOCOL = [0, 20, 0]


class XTerminal(XKeyboard):
    """Starts a terminal program in a process group of its own, so that
    stop() ends it with everything it started."""

    reports_releases = False
    # The failures that are what a terminal is known to do, by column: the
    # kind of failure and the cell that shows it. Such a check is made all
    # the same, and any other failure fails.
    known = {}
    # Whether the terminal's own CPU time is measured: each terminal that
    # is adds two windows of checks.CPU_WINDOW to the run.
    cpu_measured = False
    # A window the mouse wheel can be turned over.
    wheel_over_window = True

    @property
    def title(self):
        return f"labirint-{self.name}-{os.getpid()}"

    @property
    def pid(self):
        return self.process.pid

    def launch(self, folder, command, stdin=None, stdout=None, env=None):
        self.log = open(os.path.join(folder, "terminal.log"), "w")
        self.process = subprocess.Popen(command, stdin=stdin, stdout=stdout or self.log,
                                        stderr=self.log, env=env, start_new_session=True)

    def turn_wheel(self, *turns):
        """Turns the mouse wheel over the middle of the window: each turn a
        button (WHEEL_UP, WHEEL_DOWN) and its clicks, in order. xdotool
        ends only once the X server has taken its events, so a key typed
        after them reaches the terminal after them."""
        geometry = dict(line.split("=", 1) for line in
                        xdotool("getwindowgeometry", "--shell", str(self.window)).split())
        command = ["mousemove", "--window", str(self.window), str(int(geometry["WIDTH"]) // 2),
                   str(int(geometry["HEIGHT"]) // 2)]
        for button, clicks in turns:
            command += ["click", "--repeat", str(clicks), "--delay", "20", str(button)]
        xdotool(*command)

    def stop(self):
        self.close_keyboard()
        if getattr(self, "process", None) is None:
            return
        try:
            os.killpg(self.process.pid, signal.SIGTERM)
            self.process.wait(timeout=10)
        except ProcessLookupError:
            pass
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        self.log.close()
        self.process = None


class Kitty(XTerminal):
    """kitty, read through its remote control socket, spoken to directly as
    `kitty @ get-text` would: that command starts a Python interpreter each
    time, too slow to see a frame that shows for 50 ms. kitty has the
    keyboard enhancement protocol, so it reports key releases."""

    name = "kitty"
    reports_releases = True
    cpu_measured = True
    # kitty's own "reset the terminal" (clear_terminal reset), bound by
    # default; it puts the keyboard flags a program pushed back to none.
    reset_key = "ctrl+shift+Delete"

    def start(self, folder, argv):
        self.socket = os.path.join(folder, "kitty.socket")
        self.launch(folder, [
            "kitty", "--config", "NONE", "--title", self.title,
            "--listen-on", "unix:" + self.socket,
            "-o", "allow_remote_control=yes", "-o", "remember_window_size=no",
            "-o", f"initial_window_width={session.COLUMNS}c",
            "-o", f"initial_window_height={session.LINES}c",
            "-o", "scrollback_lines=10000", "--", *argv],
            env=dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1"))
        waiting.until("kitty's remote control socket",
                      lambda: os.path.exists(self.socket), waiting.START)
        self.focus(self.title)

    def get_text(self, extent):
        command = {"cmd": "get-text", "version": KITTY_PROTOCOL, "no_response": False,
                   "payload": {"extent": extent}}
        with socket.socket(socket.AF_UNIX) as connection:
            connection.settimeout(waiting.COMMAND)
            connection.connect(self.socket)
            connection.sendall(b"\033P@kitty-cmd" + json.dumps(command).encode() + b"\033\\")
            connection.shutdown(socket.SHUT_WR)
            answer = b""
            while chunk := connection.recv(65536):
                answer += chunk
        found = re.search(rb"\033P@kitty-cmd(.*)\033\\", answer, re.DOTALL)
        if not found:
            raise OSError(f"kitty's remote control answered {answer[:200]!r}")
        reply = json.loads(found[1])
        if not reply.get("ok"):
            raise OSError(f"kitty's remote control: {reply.get('error')}")
        return reply["data"]

    def screen(self):
        return self.get_text("screen").splitlines()

    def scrollback(self):
        return len(self.get_text("all").splitlines()) - len(self.screen())


class XTerm(XTerminal):
    """xterm, read through its print-immediate() action, bound to F12: it
    writes the saved lines and then the screen to a new file each time."""

    name = "xterm"
    cpu_measured = True
    # Left and right margins (DECLRMM, DECSLRM), which VTE and kitty ignore.
    honours_margins = True
    resource = "labirinttest"

    def start(self, folder, argv):
        self.prints = os.path.join(folder, "print")
        self.launch(folder, [
            "xterm", "-name", self.resource, "-title", self.title,
            "-geometry", f"{session.COLUMNS}x{session.LINES}", "-fa", "DejaVu Sans Mono",
            "-fs", "10", "-sl", "10000",
            "-xrm", f"{self.resource}*printFileImmediate: {self.prints}",
            "-xrm", f"{self.resource}*printOptsImmediate: 9",
            "-xrm", f"{self.resource}*VT100.translations: #override <Key>F12: print-immediate()",
            # Off by default in xterm, on in VTE and kitty: the wheel on the
            # alternate screen sent as arrow keys, as many users set it for
            # pagers. A program can turn it off (DECRST 1007).
            "-xrm", f"{self.resource}*VT100.alternateScroll: true",
            "-e", *argv])
        self.focus(self.title)

    def printed(self):
        for old in glob.glob(self.prints + "*"):
            os.remove(old)
        self.tap("F12")

        def whole():
            # xterm writes the file in one go as it closes it; a file that
            # ends in a line end and holds a screen's worth is complete.
            for name in glob.glob(self.prints + "*"):
                with open(name, encoding="utf-8", errors="replace") as file:
                    text = file.read()
                if text.endswith("\n") and text.count("\n") >= session.LINES:
                    return text.splitlines()
            return None
        # Polled often: a frame shows for 50 ms, and a read that slept
        # through most of it could not tell what was on the screen.
        return waiting.until("xterm's print-immediate file", whole, waiting.COMMAND,
                             waiting.FAST_POLL)

    def screen(self):
        return self.printed()[-session.LINES :]

    def scrollback(self):
        # A print file caught while xterm still writes it holds fewer saved
        # lines than there are: counted again until two counts agree.
        count = None
        while True:
            now = len(self.printed()) - session.LINES
            if now == count:
                return now
            count = now


class Vte(XTerminal):
    """A VTE terminal (the engine of GNOME Terminal and others), hosted by
    vte_host.py, which answers questions about it on its standard output."""

    name = "vte"

    def start(self, folder, argv):
        host = os.path.join(session.HERE, "vte_host.py")
        # Debian's own python3: python3-gi installs the bindings for it only.
        self.launch(folder, ["/usr/bin/python3", host, self.title,
                             str(session.COLUMNS), str(session.LINES), *argv],
                    stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.focus(self.title)

    def ask(self, question):
        self.process.stdin.write(question.encode() + b"\n")
        self.process.stdin.flush()
        out = self.process.stdout
        if not select.select([out], [], [], waiting.COMMAND)[0]:
            raise waiting.Timeout(f"the VTE host did not answer {question!r}")
        answer = out.readline()
        if not answer:
            raise RuntimeError("the VTE host quit")
        return json.loads(answer)

    def screen(self):
        return self.ask("screen")

    def scrollback(self):
        return self.ask("scrollback")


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
        """Shows every printable character, and a blank, in a terminology
        of its own, and returns the characters by their cells' pixels."""
        half = len(PRINTABLE) // 2
        places = [(0, column) for column in range(half)] + \
            [(1, column) for column in range(len(PRINTABLE) - half)]
        blank = (session.LINES - 1, session.COLUMNS - 1)
        chart = os.path.join(folder, "glyphs")
        with open(chart, "w") as file:
            file.write("\033[?25l\033[H\033[2J" + PRINTABLE[:half] + "\r\n" + PRINTABLE[half:])
        self.launch(folder, [*self.command(self.title + "-glyphs"), "sh",
                             os.path.join(session.HERE, "show.sh"), chart], env=environment)
        try:
            self.focus(self.title + "-glyphs")

            def shown():
                # Each character drawn, in one go: all the cells differ.
                cells = [self.cells(band) for band in self.bands()]
                images = [cells[line][column] for line, column in places + [blank]]
                return cells if len(set(images)) == len(images) else None
            cells = waiting.until("terminology showing every printable character", shown,
                                  waiting.START)
        finally:
            self.stop()
        glyphs = {cells[line][column]: character
                  for (line, column), character in zip(places, PRINTABLE)}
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
        """The pixels of each cell of a line."""
        size = self.cell[0] * 4
        return [b"".join(row[column * size : (column + 1) * size] for row in band)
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
