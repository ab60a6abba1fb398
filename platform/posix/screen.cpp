// The screen on POSIX terminals. The game draws on a screen of its own, the
// terminal's alternate screen, so the user's screen and scrollback are left
// as they were; each frame overwrites the one before it in place.
#include "frame_update.h"
#include "platform.h"
#include "posix.h"

#include <cerrno>
#include <csignal>
#include <sys/ioctl.h>
#include <termios.h>
#include <utility>

namespace platform {
namespace {

using namespace posix;

const char enterScreen[] = "\x1b[?1049h";
const char hideCursor[] = "\x1b[?25l";
// Back on the game's screen, where a reset of the terminal left the user's.
// 1047 saves no cursor, so the user's, saved when the game first entered,
// is still the one its way out puts back; 1049, as xterm describes it,
// saves it each time, and some terminals (libvterm) do so even on the
// game's screen. Where the game's screen still shows, 1047 changes nothing.
// A terminal that knows no 1047 (kitty) is sent 1049, which there saves
// the cursor only when it switches.
const char backOnScreen[] = "\x1b[?1047h";
const char backOnScreenBy1049[] = "\x1b[?1049h";
constexpr int modeUnknown = 0;
bool switchBy1049 = false;
// What a frame's cells rely on, whatever an earlier program left: default
// attributes; no scroll region, no left and right margins and no origin
// mode, or a frame's line ends would scroll inside the region and its
// cursor moves count from its corner; replace, not insert, so that changed
// cells overwrite their old ones; and ASCII in G0 and G1, with G0 shifted
// in, since `cat` of a binary file often leaves line drawing there, which
// shows "Scor" as other glyphs.
const char plainCells[] = "\x1b[0m\x1b[?6l\x1b[?69l\x1b[r\x1b[4l\x1b(B\x1b)B\x0f";
// A frame cut short on its way out (Ctrl-C drops what is queued) may have
// turned synchronized output on: it is turned off before anything else.
const char leaveScreen[] = "\x1b[?2026l\x1b[?25h\x1b[?1049l";
volatile sig_atomic_t screenShown = 0;
volatile sig_atomic_t sizeChanged = 1;
volatile sig_atomic_t promptShown = 0; // the game is won: its frame is for keeps
// From the look at whether a continue is pending to the end of the write:
// a Ctrl-Z meanwhile waits for the frame to be out.
volatile sig_atomic_t drawing = 0;
volatile sig_atomic_t stopWaiting = 0;
bool promptLineEnded = false;
int screenColumns = 0; // 0: unknown
int screenLines = 0;

// What the screen shows: the last frame, and the prompt under it if any.
// Unknown after the screen was entered or resized: then the next frame
// erases whatever it does not cover itself.
Frame onScreen;
bool screenKnown = false;
bool redrawOwed = false; // the screen was forgotten, and the game not told
std::string bytes;       // the next write, kept to reuse its memory
Frame fitted;            // the frame cut to the screen
std::string modes;
// The won frame as the user's screen is to keep it: composed before it is
// needed, since a signal handler may write it.
std::string kept;

// Whatever changed the screen behind the game's back (another program's
// colours and cursor, a reset of the terminal) may have changed the modes
// the game set too: a whole frame sets them all again, ahead of itself and
// in the same write. The frames of changed cells trust them, as they trust
// the cells. The game's screen comes first, since some terminals keep
// modes for each screen apart.
void putModesBefore(std::string& frameBytes) {
    modes.clear();
    if (screenShown) {
        modes.append(switchBy1049 ? backOnScreenBy1049 : backOnScreen);
    }
    modes.append(plainCells);
    modes.append(hideCursor);
    appendKeyboardModes(modes);
    frameBytes.insert(0, modes);
}

// Draws `frame` (cut to the screen in `fitted`), and `prompt` under it,
// over what the screen shows: whole when it is not known.
bool draw(const Frame& frame, std::string_view prompt) {
    if (screenKnown) {
        fitFrame(frame, screenColumns, screenLines, colourShown, fitted);
        composeFrameUpdate(onScreen, true, fitted, prompt, bytes, screenLines);
    } else {
        composeWholeFrame(frame, prompt, screenColumns, screenLines, colourShown, fitted, bytes);
        putModesBefore(bytes);
        redrawOwed = false;
    }
    screenKnown = bytes.empty() || writeAll(bytes);
    return screenKnown;
}

// An output that is no terminal keeps every frame: each is written after
// the last, as text alone, and the prompt once, after the frame it is under.
bool writeToFile(const Frame& frame, const char* prompt) {
    if (prompt != nullptr && promptShown && frame.text == onScreen.text) {
        return true;
    }
    const bool frameShown =
        (prompt != nullptr && frame.text == onScreen.text) || writeAll(frame.text);
    onScreen.text = frame.text;
    if (prompt == nullptr) {
        return frameShown;
    }
    promptShown = 1;
    return frameShown && writeAll(prompt, std::char_traits<char>::length(prompt));
}

} // namespace

// Entered once: entering it again would save the game's cursor over the
// user's, which leaving it puts back. Back after a stop that no handler saw,
// the game still has it, but the shell may have shown the cursor.
void posix::showGameScreen() {
    if (!screenShown) {
        screenShown = 1;
        writeAll(enterScreen, sizeof enterScreen - 1);
    }
    writeAll(hideCursor, sizeof hideCursor - 1);
}

void posix::hideGameScreen() {
    if (screenShown) {
        writeAll(leaveScreen, sizeof leaveScreen - 1);
        screenShown = 0;
    }
}

void posix::noteScreenSwitch(int state) {
    switchBy1049 = state == modeUnknown;
}

void posix::noteResize() {
    sizeChanged = 1;
}

void posix::forgetScreen() {
    screenKnown = false;
    redrawOwed = true;
}

bool posix::takeOwedRedraw() {
    const bool owed = redrawOwed && outputIsTerminal;
    redrawOwed = false;
    return owed;
}

void posix::endPromptLine() {
    if (promptShown && !promptLineEnded) {
        promptLineEnded = true;
        writeAll("\n", 1);
    }
}

namespace {

// Async-signal-safe. After the way out the terminal has the user's settings
// again; where they turn no line end into CR LF (a terminal left raw), each
// line of the kept frame ends in CR LF itself, or the frame would come out
// as a staircase.
void writeKept(const std::string& frame) {
    termios now = {};
    const bool endsLines =
        tcgetattr(output, &now) != 0 || ((now.c_oflag & OPOST) != 0 && (now.c_oflag & ONLCR) != 0);
    if (endsLines) {
        writeAll(frame);
        return;
    }
    for (size_t start = 0; start < frame.size();) {
        const size_t lineEnd = frame.find('\n', start);
        const size_t stop = lineEnd == std::string::npos ? frame.size() : lineEnd;
        writeAll(frame.data() + start, stop - start);
        if (lineEnd != std::string::npos) {
            writeAll("\r\n", 2);
        }
        start = stop + 1;
    }
}

} // namespace

void posix::keepWonFrame() {
    if (promptShown && outputIsTerminal) {
        writeKept(kept);
    }
}

// Any resize is a change, even back to the size known before: a window
// shrunk and grown again between two looks has lost whatever the shrink
// cut off, and some terminals rewrap their lines to the new width.
void posix::learnSize() {
    if (!outputIsTerminal || !sizeChanged) {
        return;
    }
    sizeChanged = 0;
    winsize size = {};
    if (ioctl(output, TIOCGWINSZ, &size) == 0) {
        screenColumns = size.ws_col;
        screenLines = size.ws_row;
    }
    forgetScreen();
}

bool screenHolds(int columns, int lines) {
    // A terminal that reports no size (0 by 0) is taken to be large enough.
    return !outputIsTerminal || screenColumns == 0 || screenLines == 0 ||
           (screenColumns >= columns && screenLines >= lines);
}

bool posix::stopAfterFrame() {
    stopWaiting = drawing;
    return drawing != 0;
}

// Nothing is written while a continue waits for the event wait to take the
// terminal back (the user's screen may show; the Redraw it brings draws the
// frame whole). A Ctrl-Z after that look stops the game once the frame is
// out on the game's screen, not before, which would send it to the user's.
bool showFrame(const Frame& frame, const char* prompt) {
    if (terminalLost()) {
        errno = EIO;
        return false;
    }
    if (!outputIsTerminal) {
        return writeToFile(frame, prompt);
    }
    bool shown = true;
    drawing = 1;
    if (resumePending()) {
        fitFrame(frame, screenColumns, screenLines, colourShown, fitted);
        forgetScreen();
    } else {
        shown = draw(frame, prompt != nullptr ? prompt : "");
    }
    drawing = 0;
    if (stopWaiting) {
        stopWaiting = 0;
        raise(SIGTSTP);
    }
    std::swap(onScreen, fitted);
    if (prompt != nullptr) {
        // Not kept while it is composed: a signal meanwhile keeps nothing.
        promptShown = 0;
        composeKeptFrame(onScreen, kept);
        promptShown = 1;
    }
    return shown;
}

void keepLastFrame() {
    if (outputIsTerminal) {
        composeKeptFrame(onScreen, kept);
        writeKept(kept);
    }
}

} // namespace platform
