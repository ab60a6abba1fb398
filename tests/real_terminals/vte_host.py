"""A VTE terminal in a window of its own, as GNOME Terminal, Tilix or
xfce4-terminal show it, running a command; it answers the harness's
questions about the terminal, one JSON value a line:

    vte_host.py TITLE COLUMNS LINES [--colours FOREGROUND BACKGROUND] COMMAND...

    screen      -> the lines of the screen the terminal shows now
    scrollback  -> how many lines the scrollback holds

It runs under Debian's own python3, for which python3-gi and the VTE and
GTK typelibs are installed. It quits when its standard input ends."""
import json
import os
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
gi.require_version("Vte", "2.91")
from gi.repository import Gdk, GLib, Gtk, Vte  # noqa: E402

# GNOME Terminal's own default, large enough to hold every line a faulty
# game could pour into it during a test.
SCROLLBACK_LINES = 10000


def main():
    title, columns, lines, command = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4:]
    window = Gtk.Window(title=title)
    terminal = Vte.Terminal()
    if command[:1] == ["--colours"]:
        # A window of other colours than VTE's own, as a user's profile
        # sets them: the palette's eight stay VTE's.
        foreground, background = Gdk.RGBA(), Gdk.RGBA()
        foreground.parse(command[1])
        background.parse(command[2])
        terminal.set_color_foreground(foreground)
        terminal.set_color_background(background)
        command = command[3:]
    terminal.set_size(columns, lines)
    terminal.set_scrollback_lines(SCROLLBACK_LINES)
    window.add(terminal)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    terminal.grab_focus()

    environment = [f"{key}={value}" for key, value in os.environ.items() if key != "TERM"]
    environment.append("TERM=xterm-256color")
    terminal.spawn_async(Vte.PtyFlags.DEFAULT, None, command, environment,
                         GLib.SpawnFlags.SEARCH_PATH, None, None, -1, None, None, None)

    def screen():
        # What the window shows: the alternate screen while a program uses
        # it; otherwise the bottom of the normal one, where output keeps
        # the view when nobody scrolls.
        text = terminal.get_text(None, None)[0]
        return text.split("\n")[: terminal.get_row_count()]

    def scrollback():
        # On the normal screen the adjustment spans the scrollback and the
        # screen below it.
        adjustment = terminal.get_vadjustment()
        return int(adjustment.get_upper() - adjustment.get_page_size() - adjustment.get_lower())

    answers = {"screen": screen, "scrollback": scrollback}

    def on_question(channel, condition):
        question = channel.readline()
        if not question:
            Gtk.main_quit()
            return False
        answer = answers[question.strip()]()
        sys.stdout.write(json.dumps(answer) + "\n")
        sys.stdout.flush()
        return True

    channel = GLib.IOChannel.unix_new(sys.stdin.fileno())
    # Below every priority of VTE's own (its reading of the program's output
    # is an idle one): questions asked as fast as the harness can must not
    # hold back what they ask about.
    GLib.io_add_watch(channel, GLib.PRIORITY_LOW, GLib.IOCondition.IN | GLib.IOCondition.HUP,
                      on_question)
    Gtk.main()


if __name__ == "__main__":
    main()
