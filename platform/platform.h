// What the game needs from the operating system: a screen to draw frames
// on, and word of what happened meanwhile (a key, a resize, a stop). Each
// platform implements it in a folder of its own beside this header (posix/,
// windows/, web/) and only reports: what a key means to the game, and how
// long to wait for one, is the game's (keys.cpp beside main.cpp).
#pragma once

#include <string>

namespace platform {

// The four arrow keys, and the letters that stand for them (h j k l, w a s
// d, capitals too).
enum class Arrow { Up, Down, Left, Right };

enum class EventKind {
    TimeUp,     // the wait's limit passed with nothing else to report
    Pressed,    // `arrow` went down (where releases are known, a press)
    Repeated,   // `arrow`, known to be down, repeats while held
    Released,   // `arrow` went up
    Tapped,     // `arrow` was pressed, where no release will ever be reported
    OtherKey,   // another key was pressed (a modifier alone is no key)
    Redraw,     // the screen shows something else now (a resize, a continue
                // after a stop, the focus back, Ctrl-L): the next frame is
                // drawn whole, and a game waiting must show it
    KeysLost,   // the keys held are no longer known to be (the focus lost, a
                // stop): their releases will not be reported
    InputEnded, // no key will ever come again; reported once
};

struct Event {
    EventKind kind = EventKind::TimeUp;
    Arrow arrow = Arrow::Up; // for the arrow kinds alone
};

// Takes the terminal for the game: a screen of its own, keys read as they
// are typed, without echo, and a hidden cursor. Every way out of the
// program, signals included, gives the terminal back as it was, with the
// user's own screen; a game stopped and continued takes it again.
void begin();

// Gives the terminal back as begin() found it, the line of a prompt shown
// ended first. Safe to call more than once.
void end();

// After end(): prints the last frame once more, on the user's own screen,
// so that it stays there now that the game's screen is gone. Nothing when
// the game had no screen of its own (its output already holds every frame).
void keepLastFrame();

// True when the screen has at least this many columns and lines, or when
// its size cannot be known (the output is not a terminal). Only answers:
// the size is learned when the platform reports a Redraw.
bool screenHolds(int columns, int lines);

// Shows `frame`, lines of plain text each ending in '\n', and `prompt` (if
// not null) on the line under it, in place of what was shown before, in one
// write: it shows whole or not at all. While the screen is known to show
// the frame before, only the cells that differ are written, and nothing at
// all when none does; after a Redraw, the whole. False, with errno set, when
// it cannot be written.
bool showFrame(const std::string& frame, const char* prompt = nullptr);

// Waits up to `milliseconds` (a negative number: without end, at no cost)
// for the next thing that happened, and says what it was; at once when
// something already has. A limit of 0 reports only what was already taken
// in, so that a flood of keys cannot hold a caller who waits until a
// deadline. After InputEnded, only the limit and the other kinds of events
// end a wait.
Event nextEvent(int milliseconds);

// Drops every key typed so far, read or not yet read (after the answers the
// terminal still owes the game's questions): they were typed before what
// is shown now, which only a key typed after it may answer.
void dropTypedKeys();

} // namespace platform
