// The frames on the game's screen, all through the console API. A frame over
// a screen that may show anything (the first, and any after a resize, a
// Ctrl-L or the focus coming back) is one WriteConsoleOutput of the whole
// window; over a known screen, only the smallest rectangle that holds every
// changed cell, and nothing when no cell changed.
//
// Why not escape sequences where the console understands them: Wine passes
// them on to the terminal it runs in, but keeps them as text in its own copy
// of the screen and moves its own cursor by every byte, escape bytes and
// all; once that cursor runs past the end of a line, it writes the line
// again from that copy. Cursor moves to a few cells get there within
// seconds, and a whole frame sent as escape sequences leaves them in the
// copy, to come back later in place of a wall. Cells written through the
// console API go into the screen buffer the handle shows, the alternate
// screen while it is up, and Wine draws them where they belong.
//
// Escape sequences stay only for what no console call reaches: the
// alternate screen (console.cpp), and, before each whole frame, the default
// colours and the hidden cursor on a terminal behind the console. Another
// program can change those there without the console knowing (under Wine,
// anything else writing to the terminal), and the console, which believes
// its own state, would never send them again.
#include "console.h"
#include "frame_update.h"

#include "platform.h"

#include <cerrno>

namespace platform {
namespace {

Frame lastFrame;
std::string lastUnder;              // the prompt under the frame, if any
bool screenKnown = false;           // the window shows `shownCells` and nothing else
SMALL_RECT window = {0, 0, -1, -1}; // in the screen buffer, once known
std::vector<CHAR_INFO> shownCells;
std::vector<CHAR_INFO> cells; // the next ones, and the rectangle written
std::vector<CHAR_INFO> changed;
Frame fitted; // the frame cut to the window
std::string bytes;
std::vector<KeptRun> keptRuns;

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

// Before a whole frame, what the game set is set again, so that the redraw
// also repairs what another program changed besides the glyphs. The escape
// sequences are written from the window's top left corner: a console that
// keeps them as text keeps them in cells the whole frame then covers, and
// its cursor never runs past the end of a line.
void setWhatTheGameSet() {
    takeConsoleAgain(screen());
    if (virtualTerminal) {
        const char defaults[] = "\x1b[0m\x1b[?25l";
        SetConsoleCursorPosition(screen(), COORD{window.Left, window.Top});
        writeAll(userOutput, defaults, sizeof defaults - 1);
    }
}

// Turns the window into one that shows `frame` and `under` below it.
bool draw(const Frame& frame, const std::string& under) {
    if (!screenKnown && !learnWindow()) {
        errno = EIO;
        return false;
    }
    composeCells(frame, under, windowColumns(), windowLines(), changes.attributes, colourShown,
                 cells);
    const bool known = screenKnown && cells.size() == shownCells.size();
    SMALL_RECT region = {0, 0, static_cast<SHORT>(windowColumns() - 1),
                         static_cast<SHORT>(windowLines() - 1)};
    if (known && !changedRegion(shownCells, cells, windowColumns(), region)) {
        return true;
    }
    if (!known) {
        setWhatTheGameSet();
    }
    bool drawn = writeCells(region);
    if (!drawn && virtualTerminal) {
        // A console that refuses cells through its API gets the whole frame
        // as escape sequences. Cut to the window: a line that wraps, or a
        // line end on the last line, would scroll the frame.
        composeWholeFrame(frame, under, windowColumns(), windowLines(), colourShown, fitted, bytes);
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

void keepLastFrame() {
    if (!outputIsConsole) {
        return;
    }
    // In runs of one colour each, set through the console API on either
    // path: after end() the console may no longer take escape sequences (the
    // user's own modes need not), and Wine keeps them as text in its copy of
    // the screen.
    composeKeptRuns(lastFrame, changes.attributes, colourShown, bytes, keptRuns);
    writeKeptFrame(bytes, keptRuns);
}

bool screenHolds(int columns, int lines) {
    if (!outputIsConsole || !learnWindow()) {
        return true;
    }
    return windowColumns() >= columns && windowLines() >= lines;
}

bool showFrame(const Frame& frame, const char* prompt) {
    const std::string under = prompt != nullptr ? prompt : "";
    startWrite();
    bool shown = false;
    if (framesInPlace()) {
        // The prompt comes with the whole frame: whatever else the screen
        // shows goes, such as, under Wine, the echo of a key typed before
        // Wine took its terminal's input in hand, left where no frame writes.
        if (!under.empty() && lastUnder.empty()) {
            screenKnown = false;
        }
        lastFrame = frame;
        lastUnder = under;
        shown = draw(frame, lastUnder);
    } else {
        // Not a console, or no screen of its own could be made: frames
        // follow one another, and a prompt follows its frame once.
        shown = true;
        if (under.empty() || frame.text != lastFrame.text) {
            shown = writeAll(userOutput, frame.text.data(), frame.text.size());
            lastUnder.clear();
        }
        lastFrame = frame;
        if (shown && under != lastUnder) {
            shown = writeAll(userOutput, under.data(), under.size());
            lastUnder = under;
        }
    }
    finishWrite();
    return shown;
}

void endPromptLine() {
    // A console's screen is the game's own until the end; a file or a pipe
    // keeps what was written, the prompt's line included.
    if (outputIsConsole || lastUnder.empty()) {
        return;
    }
    lastUnder.clear();
    startWrite();
    writeAll(userOutput, "\n", 1);
    finishWrite();
}

} // namespace platform
