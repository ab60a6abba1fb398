// The frames on the game's screen. A frame over a screen that may show
// anything (the first, and any after a resize, a Ctrl-L or the focus coming
// back) is drawn whole: with escape sequences where the console understands
// them, else as one WriteConsoleOutput of the whole window. Over a known
// screen, only the smallest rectangle that holds every changed cell is
// written, as one WriteConsoleOutput on either path, and nothing when no
// cell changed.
//
// Why not escape sequences for the changed cells too: Wine passes them on to
// the terminal it runs in but moves its own cursor by every byte written,
// escape bytes and all, and once that cursor runs past the end of a line it
// writes the line again from its own copy, which holds those bytes as text.
// Cursor moves to a few cells add up to that within seconds. Cells written
// through the console API go into the screen buffer the handle shows, the
// alternate screen while it is up, and Wine draws them where they belong.
#include "console.h"

#include "platform.h"

#include <cerrno>

namespace platform {
namespace {

std::string lastFrame;
std::string lastUnder;              // the prompt under the frame, if any
bool screenKnown = false;           // the window shows `shownCells` and nothing else
SMALL_RECT window = {0, 0, -1, -1}; // in the screen buffer, once known
WORD attributes = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
std::vector<CHAR_INFO> shownCells;
std::vector<CHAR_INFO> cells; // the next ones, and the rectangle written
std::vector<CHAR_INFO> changed;
std::string picture;
std::string fitted; // the frame cut to the window
std::string bytes;

int windowColumns() {
    return window.Right - window.Left + 1;
}

int windowLines() {
    return window.Bottom - window.Top + 1;
}

// Frames drawn in place, on a screen the game can know: not when they follow
// one another in a file, a pipe, or a console that gave no screen of its own.
bool framesInPlace() {
    return outputIsConsole && (virtualTerminal || ownBuffer != INVALID_HANDLE_VALUE);
}

HANDLE screen() {
    return ownBuffer != INVALID_HANDLE_VALUE ? ownBuffer : userOutput;
}

bool learnWindow() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(screen(), &info)) {
        return false;
    }
    attributes = info.wAttributes;
    const SMALL_RECT& now = info.srWindow;
    if (now.Left != window.Left || now.Top != window.Top || now.Right != window.Right ||
        now.Bottom != window.Bottom) {
        // Resized or scrolled: what the window shows is not known.
        screenKnown = false;
        window = now;
    }
    return true;
}

// The cells in `region`, counted from the window's top left corner.
bool writeCells(const SMALL_RECT& region) {
    cutRegion(cells, windowColumns(), region, changed);
    const COORD size = {static_cast<SHORT>(region.Right - region.Left + 1),
                        static_cast<SHORT>(region.Bottom - region.Top + 1)};
    SMALL_RECT target = {static_cast<SHORT>(window.Left + region.Left),
                         static_cast<SHORT>(window.Top + region.Top),
                         static_cast<SHORT>(window.Left + region.Right),
                         static_cast<SHORT>(window.Top + region.Bottom)};
    if (!WriteConsoleOutputW(screen(), changed.data(), size, COORD{0, 0}, &target)) {
        errno = EIO;
        return false;
    }
    return true;
}

// Turns the window into one that shows `frame` and `under` below it.
bool draw(const std::string& frame, const std::string& under) {
    if (!screenKnown && !learnWindow()) {
        errno = EIO;
        return false;
    }
    picture.assign(frame).append(under);
    composeCells(picture, windowColumns(), windowLines(), attributes, cells);
    const bool known = screenKnown && cells.size() == shownCells.size();
    SMALL_RECT region = {0, 0, static_cast<SHORT>(windowColumns() - 1),
                         static_cast<SHORT>(windowLines() - 1)};
    if (known && !changedRegion(shownCells, cells, windowColumns(), region)) {
        return true;
    }
    bool drawn = (known || !virtualTerminal) && writeCells(region);
    if (!drawn && virtualTerminal) {
        // The whole frame, and also what heals a console that refused the
        // changed cells through its API. Cut to the window: a line that
        // wraps, or a line end on the last line, would scroll the frame.
        composeWholeFrame(frame, under, windowColumns(), windowLines(), fitted, bytes);
        drawn = writeAll(userOutput, bytes.data(), bytes.size());
    }
    if (!drawn) {
        screenKnown = false; // a write cut short leaves the screen unknown
        return false;
    }
    shownCells.swap(cells);
    screenKnown = true;
    return true;
}

} // namespace

void forgetScreen() {
    screenKnown = false;
}

bool screenForgotten() {
    return framesInPlace() && !screenKnown;
}

void redrawScreen() {
    startWrite();
    draw(lastFrame, lastUnder);
    finishWrite();
}

void keepLastFrame() {
    if (!outputIsConsole) {
        return;
    }
    // In the user's own modes now: a line end that only moves down
    // (DISABLE_NEWLINE_AUTO_RETURN) needs the carriage return beside it.
    bytes.clear();
    for (const char c : lastFrame) {
        if (c == '\n') {
            bytes.push_back('\r');
        }
        bytes.push_back(c);
    }
    writeAll(userOutput, bytes.data(), bytes.size());
}

bool screenHolds(int columns, int lines) {
    if (!outputIsConsole || !learnWindow()) {
        return true;
    }
    return windowColumns() >= columns && windowLines() >= lines;
}

bool showFrame(const std::string& frame) {
    startWrite();
    bool shown = false;
    lastFrame = frame;
    lastUnder.clear();
    if (framesInPlace()) {
        shown = draw(frame, lastUnder);
    } else {
        // Not a console, or no screen of its own could be made: frames
        // follow one another.
        shown = writeAll(userOutput, frame.data(), frame.size());
    }
    finishWrite();
    return shown;
}

bool writeUnderFrame(const std::string& text) {
    startWrite();
    bool shown = false;
    if (framesInPlace()) {
        lastUnder = text;
        shown = draw(lastFrame, lastUnder);
    } else {
        shown = writeAll(userOutput, text.data(), text.size());
    }
    finishWrite();
    return shown;
}

} // namespace platform
