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
int screenColumns = 0;                 // 0: unknown
int screenLines = 0;

// What the screen shows: the last frame, and the prompt under it if any.
// Unknown after the screen was entered or resized: then the next frame
// erases whatever it does not cover itself.
std::string lastFrame;
const char* lastPrompt = nullptr;
bool screenKnown = false;
std::string bytes;  // the next write, kept to reuse its memory
std::string fitted; // the frame cut to the screen
std::string modes;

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

// Draws `frame`, and `prompt` under it, over what the screen shows.
bool draw(const std::string& frame, const char* prompt) {
    const bool whole = !screenKnown;
    composeFrameUpdate(lastFrame, screenKnown, frame, prompt, bytes, screenLines);
    if (whole) {
        putModesBefore(bytes);
    }
    screenKnown = bytes.empty() || writeAll(bytes);
    return screenKnown;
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
}

bool posix::screenForgotten() {
    return outputIsTerminal && !screenKnown;
}

// On the line under the frame, wherever the last changes left the cursor.
void posix::showPrompt(const char* prompt) {
    lastPrompt = prompt;
    promptShown = 1;
    if (outputIsTerminal) {
        draw(lastFrame, prompt);
    } else {
        writeAll(prompt, std::char_traits<char>::length(prompt));
    }
}

// The frame and the prompt cut to the screen together, so that neither
// wraps in a window grown too small for them at the final prompt.
void posix::redrawScreen() {
    if (!outputIsTerminal) {
        return;
    }
    std::string shown = lastFrame;
    if (lastPrompt != nullptr) {
        shown.append(lastPrompt).push_back('\n');
    }
    fitFrame(shown, screenColumns, screenLines, fitted);
    composeFrameUpdate("", false, fitted, "", bytes, screenLines);
    putModesBefore(bytes);
    screenKnown = writeAll(bytes);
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
        writeKept(lastFrame);
    }
}

// Any resize is a change, even back to the size known before: a window
// shrunk and grown again between two looks has lost whatever the shrink
// cut off, and some terminals rewrap their lines to the new width.
bool posix::learnSize() {
    if (!outputIsTerminal || !sizeChanged) {
        return false;
    }
    sizeChanged = 0;
    winsize size = {};
    if (ioctl(output, TIOCGWINSZ, &size) == 0) {
        screenColumns = size.ws_col;
        screenLines = size.ws_row;
    }
    forgetScreen();
    return true;
}

bool screenHolds(int columns, int lines) {
    if (!outputIsTerminal) {
        return true;
    }
    comeBackIfResumed();
    learnSize();
    // A terminal that reports no size (0 by 0) is taken to be large enough.
    return screenColumns == 0 || screenLines == 0 ||
           (screenColumns >= columns && screenLines >= lines);
}

bool showFrame(const std::string& frame) {
    comeBackIfResumed();
    if (terminalLost()) {
        errno = EIO;
        return false;
    }
    if (!outputIsTerminal) {
        return writeAll(frame);
    }
    // Cut to the screen: a wrapped line would scroll the rest away.
    fitFrame(frame, screenColumns, screenLines, fitted);
    const bool shown = draw(fitted, "");
    lastFrame.swap(fitted);
    lastPrompt = nullptr;
    return shown;
}

void keepLastFrame() {
    if (outputIsTerminal) {
        writeKept(lastFrame);
    }
}

} // namespace platform
