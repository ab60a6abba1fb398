// The frames on the game's screen: each replaces the one before it in one
// write, escape sequences where the console understands them and one
// WriteConsoleOutput of the whole window where it does not.
#include "console.h"

#include "frame_update.h"
#include "platform.h"

#include <cerrno>

namespace platform {
namespace {

std::string lastPicture;
bool layoutKnown = false; // the screen shows lastPicture and nothing else
COORD window = {0, 0};    // the visible part of the screen, once known
WORD attributes = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
std::string bytes;
std::vector<CHAR_INFO> cells;

bool learnWindow(HANDLE screen) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(screen, &info)) {
        return false;
    }
    attributes = info.wAttributes;
    const COORD now = {static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1),
                       static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1)};
    if (now.X != window.X || now.Y != window.Y) {
        // A resize may rewrap or scroll what is on screen.
        layoutKnown = false;
        window = now;
    }
    return true;
}

// One WriteConsoleOutput of the whole window: the picture and blanks.
bool drawCells(const std::string& picture) {
    if (window.X <= 0 && !learnWindow(ownBuffer)) {
        errno = EIO;
        return false;
    }
    composeCells(picture, window.X, window.Y, attributes, cells);
    SMALL_RECT region = {0, 0, static_cast<SHORT>(window.X - 1), static_cast<SHORT>(window.Y - 1)};
    if (!WriteConsoleOutputW(ownBuffer, cells.data(), window, COORD{0, 0}, &region)) {
        errno = EIO;
        return false;
    }
    return true;
}

} // namespace

void keepLastFrame() {
    if (outputIsConsole) {
        writeAll(userOutput, lastPicture.data(), lastPicture.size());
    }
}

bool screenHolds(int columns, int lines) {
    if (!outputIsConsole ||
        !learnWindow(ownBuffer != INVALID_HANDLE_VALUE ? ownBuffer : userOutput)) {
        return true;
    }
    return window.X >= columns && window.Y >= lines;
}

bool showFrame(const std::string& frame) {
    EnterCriticalSection(&consoleLock);
    bool shown = false;
    if (!outputIsConsole) {
        shown = writeAll(userOutput, frame.data(), frame.size());
    } else if (virtualTerminal) {
        composeFrameUpdate(lastPicture, layoutKnown, frame, "", bytes);
        shown = writeAll(userOutput, bytes.data(), bytes.size());
        layoutKnown = shown;
    } else if (ownBuffer != INVALID_HANDLE_VALUE) {
        shown = drawCells(frame);
    } else {
        // No screen of its own could be made: frames follow one another.
        shown = writeAll(userOutput, frame.data(), frame.size());
    }
    lastPicture = frame;
    LeaveCriticalSection(&consoleLock);
    return shown;
}

bool writeUnderFrame(const std::string& text) {
    EnterCriticalSection(&consoleLock);
    bool shown = false;
    if (outputIsConsole && !virtualTerminal) {
        shown = ownBuffer != INVALID_HANDLE_VALUE ? drawCells(lastPicture + text)
                                                  : writeAll(userOutput, text.data(), text.size());
    } else {
        shown = writeAll(userOutput, text.data(), text.size());
    }
    LeaveCriticalSection(&consoleLock);
    return shown;
}

} // namespace platform
