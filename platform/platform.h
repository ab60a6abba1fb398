// What the game needs from the operating system: a screen to draw frames
// on, and word of what happened meanwhile (a key, a resize, a stop). Each
// platform implements it in a folder of its own beside this header (posix/,
// windows/, web/) and only reports: what a key means to the game, and how
// long to wait for one, is the game's (keys.cpp beside main.cpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The eight colours every colour terminal has, in the order of their
// numbers there, and the terminal's own.
enum class Colour : unsigned char {
    Black,
    Red,
    Green,
    Yellow,
    Blue,
    Magenta,
    Cyan,
    White,
    Default
};

// How a cell is drawn: its glyph's colour, and bold or not. The background
// stays the terminal's own.
struct Look {
    Colour colour = Colour::Default;
    bool bold = false;
};

inline bool operator==(Look a, Look b) {
    return a.colour == b.colour && a.bold == b.bold;
}

inline bool operator!=(Look a, Look b) {
    return !(a == b);
}

// A frame of cells: lines of text, each ending in '\n', and the look of
// every byte of them, line ends included.
struct Frame {
    std::string text;
    std::vector<Look> looks;
};

inline void appendCells(Frame& frame, std::string_view text, Look look = {}) {
    frame.text.append(text);
    frame.looks.insert(frame.looks.end(), text.size(), look);
}

inline void clearFrame(Frame& frame) {
    frame.text.clear();
    frame.looks.clear();
}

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

// Shows `frame`, and `prompt` (if not null) on the line under it in the
// terminal's own look, in place of what was shown before, in one write: it
// shows whole or not at all. The looks show only where the screen shows
// colour and the user has not asked for none; elsewhere, and in a file or a
// pipe, the frame is its text alone. While the screen is known to show
// the frame before, only the cells that differ are written, and nothing at
// all when none does; after a Redraw, the whole. False, with errno set, when
// it cannot be written.
bool showFrame(const Frame& frame, const char* prompt = nullptr);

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
