// The screen on POSIX terminals. The game draws on a screen of its own, the
// terminal's alternate screen, so the user's screen and scrollback are left
// as they were. A frame overwrites the one before it in place, from the top
// left corner: erasing the whole screen every frame would flicker, and many
// terminals push an erased screen into the scrollback.
#include "platform.h"
#include "posix.h"

#include <csignal>
#include <string_view>
#include <sys/ioctl.h>

namespace platform {
namespace {

using namespace posix;

const char enterScreen[] = "\x1b[?1049h\x1b[?25l";
const char leaveScreen[] = "\x1b[?25h\x1b[?1049l";
// Terminals that know synchronized output show the frame only once it is
// complete; the others ignore the two marks.
const char frameStart[] = "\x1b[?2026h\x1b[H";
const char frameEnd[] = "\x1b[?2026l";
const char eraseLineEnd[] = "\x1b[K";
const char eraseBelow[] = "\x1b[J";

volatile sig_atomic_t screenShown = 0;
volatile sig_atomic_t sizeChanged = 1;
int screenColumns = 0; // 0: unknown
int screenLines = 0;

// What the screen shows: the last frame, and the prompt under it if any.
// Unknown after the screen was entered or resized: then the next frame
// erases whatever it does not cover itself.
std::string lastFrame;
const char* lastPrompt = nullptr;
bool screenKnown = false;
std::string bytes; // the next write, kept to reuse its memory

std::string_view nextLine(std::string_view& text) {
    const size_t lineEnd = text.find('\n');
    const std::string_view line = text.substr(0, lineEnd);
    text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);
    return line;
}

// The bytes that turn what the screen shows into `frame` and `prompt`:
// each line is written over the old one, and only what an earlier, larger
// picture leaves beside or below the new one is erased.
void compose(std::string_view frame, const char* prompt) {
    std::string_view before = lastFrame;
    bytes.assign(frameStart);
    while (!frame.empty()) {
        const bool hadLine = !before.empty();
        const std::string_view oldLine = nextLine(before);
        const std::string_view line = nextLine(frame);
        bytes.append(line);
        if (!screenKnown || (hadLine && oldLine.size() > line.size())) {
            bytes.append(eraseLineEnd);
        }
        bytes.push_back('\n');
    }
    if (!screenKnown || !before.empty() || lastPrompt != nullptr) {
        bytes.append(eraseBelow);
    }
    if (prompt != nullptr) {
        bytes.append(prompt);
    }
    bytes.append(frameEnd);
}

} // namespace

void posix::showGameScreen() {
    screenShown = 1;
    writeAll(enterScreen, sizeof enterScreen - 1);
}

void posix::hideGameScreen() {
    if (screenShown) {
        writeAll(leaveScreen, sizeof leaveScreen - 1);
        screenShown = 0;
    }
}

void posix::noteResize() {
    sizeChanged = 1;
}

void posix::forgetScreen() {
    screenKnown = false;
}

void posix::showPrompt(const char* prompt) {
    lastPrompt = prompt;
    writeAll(prompt, std::char_traits<char>::length(prompt));
}

void posix::redrawScreen() {
    if (!outputIsTerminal) {
        return;
    }
    compose(lastFrame, lastPrompt);
    screenKnown = writeAll(bytes);
}

bool screenHolds(int columns, int lines) {
    if (!outputIsTerminal) {
        return true;
    }
    if (sizeChanged) {
        sizeChanged = 0;
        winsize size = {};
        if (ioctl(output, TIOCGWINSZ, &size) == 0 &&
            (size.ws_col != screenColumns || size.ws_row != screenLines)) {
            screenColumns = size.ws_col;
            screenLines = size.ws_row;
            // Some terminals rewrap their lines to the new width.
            forgetScreen();
        }
    }
    // A terminal that reports no size (0 by 0) is taken to be large enough.
    return screenColumns == 0 || screenLines == 0 ||
           (screenColumns >= columns && screenLines >= lines);
}

bool showFrame(const std::string& frame) {
    comeBackIfResumed();
    if (!outputIsTerminal) {
        return writeAll(frame);
    }
    compose(frame, nullptr);
    const bool shown = writeAll(bytes);
    lastFrame.assign(frame);
    lastPrompt = nullptr;
    screenKnown = shown;
    return shown;
}

void keepLastFrame() {
    if (outputIsTerminal) {
        writeAll(lastFrame);
    }
}

} // namespace platform
