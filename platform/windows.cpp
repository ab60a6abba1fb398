// The platform on Windows: the game's own console, read as key events with
// their down and up state, and written a whole frame at a time.
//
// Keys come from the console's input, not from the global keyboard state,
// so that keys typed into another window do not steer the game, and the
// arrows typed during play are consumed here instead of reaching the shell
// afterwards.
#include "key_state.h"
#include "platform.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace platform {
namespace {

HANDLE input = INVALID_HANDLE_VALUE;
HANDLE output = INVALID_HANDLE_VALUE;
bool inputIsConsole = false;
bool outputIsConsole = false;
bool virtualTerminal = false; // the console understands escape sequences

DWORD originalInputMode = 0;
DWORD originalOutputMode = 0;
CONSOLE_CURSOR_INFO originalCursor = {};
volatile LONG consoleTaken = 0;

// Consoles that know synchronized output show the frame only once it is
// complete; the others ignore the two marks.
const std::string frameStart = "\x1b[?2026h\x1b[H\x1b[2J";
const std::string frameEnd = "\x1b[?2026l";

bool writeAll(const char* bytes, size_t count) {
    while (count > 0) {
        DWORD written = 0;
        const DWORD chunk = count > 65536 ? 65536 : static_cast<DWORD>(count);
        if (!WriteFile(output, bytes, chunk, &written, nullptr)) {
            errno = GetLastError() == ERROR_NO_DATA || GetLastError() == ERROR_BROKEN_PIPE ? EPIPE
                                                                                           : EIO;
            return false;
        }
        bytes += written;
        count -= written;
    }
    return true;
}

// Runs once, from whichever way out comes first: the game's end, a console
// control event (on its own thread) or an unhandled exception.
void giveBackConsole() {
    if (InterlockedExchange(&consoleTaken, 0) == 0) {
        return;
    }
    if (inputIsConsole) {
        FlushConsoleInputBuffer(input);
        SetConsoleMode(input, originalInputMode);
    }
    if (outputIsConsole) {
        SetConsoleCursorInfo(output, &originalCursor);
        SetConsoleMode(output, originalOutputMode);
    }
}

BOOL WINAPI onControl(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        giveBackConsole();
        // The status the system's own handler would give.
        ExitProcess(STATUS_CONTROL_C_EXIT);
    default:
        return FALSE;
    }
}

LONG WINAPI onCrash(EXCEPTION_POINTERS*) {
    giveBackConsole();
    return EXCEPTION_CONTINUE_SEARCH;
}

bool arrowFromVirtualKey(WORD code, Key& key) {
    switch (code) {
    case VK_UP:
        key = Key::Up;
        return true;
    case VK_DOWN:
        key = Key::Down;
        return true;
    case VK_LEFT:
        key = Key::Left;
        return true;
    case VK_RIGHT:
        key = Key::Right;
        return true;
    default:
        return false;
    }
}

// Takes in the console's waiting events without blocking.
void takeInput() {
    INPUT_RECORD records[64];
    DWORD waiting = 0;
    while (GetNumberOfConsoleInputEvents(input, &waiting) && waiting > 0) {
        DWORD count = 0;
        if (!ReadConsoleInputW(input, records, 64, &count) || count == 0) {
            return;
        }
        for (DWORD i = 0; i < count; ++i) {
            Key key;
            if (records[i].EventType == KEY_EVENT &&
                arrowFromVirtualKey(records[i].Event.KeyEvent.wVirtualKeyCode, key)) {
                if (records[i].Event.KeyEvent.bKeyDown) {
                    noteDown(key);
                } else {
                    noteUp(key);
                }
            }
        }
    }
}

void clearWithConsoleApi() {
    CONSOLE_SCREEN_BUFFER_INFO screen;
    if (!GetConsoleScreenBufferInfo(output, &screen)) {
        return;
    }
    const DWORD cells = static_cast<DWORD>(screen.dwSize.X) * static_cast<DWORD>(screen.dwSize.Y);
    const COORD home = {0, 0};
    DWORD done = 0;
    FillConsoleOutputCharacterA(output, ' ', cells, home, &done);
    FillConsoleOutputAttribute(output, screen.wAttributes, cells, home, &done);
    SetConsoleCursorPosition(output, home);
}

} // namespace

void begin() {
    input = GetStdHandle(STD_INPUT_HANDLE);
    output = GetStdHandle(STD_OUTPUT_HANDLE);
    inputIsConsole = GetConsoleMode(input, &originalInputMode) != 0;
    outputIsConsole = GetConsoleMode(output, &originalOutputMode) != 0;

    SetConsoleCtrlHandler(onControl, TRUE);
    SetUnhandledExceptionFilter(onCrash);
    if (inputIsConsole) {
        // Keys arrive as events, unechoed; Ctrl-C stays a control event.
        SetConsoleMode(input, (originalInputMode &
                               ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) |
                                  ENABLE_PROCESSED_INPUT);
    }
    if (outputIsConsole) {
        virtualTerminal = SetConsoleMode(output, originalOutputMode | ENABLE_PROCESSED_OUTPUT |
                                                     ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
        GetConsoleCursorInfo(output, &originalCursor);
        CONSOLE_CURSOR_INFO hidden = originalCursor;
        hidden.bVisible = FALSE;
        SetConsoleCursorInfo(output, &hidden);
    }
    consoleTaken = 1;
}

void end() {
    giveBackConsole();
}

bool screenHolds(int columns, int lines) {
    CONSOLE_SCREEN_BUFFER_INFO screen;
    if (!outputIsConsole || !GetConsoleScreenBufferInfo(output, &screen)) {
        return true;
    }
    return screen.srWindow.Right - screen.srWindow.Left + 1 >= columns &&
           screen.srWindow.Bottom - screen.srWindow.Top + 1 >= lines;
}

void keepLastFrame() {}

bool showFrame(const std::string& frame) {
    std::string bytes;
    if (outputIsConsole && virtualTerminal) {
        bytes = frameStart + frame + frameEnd;
    } else {
        if (outputIsConsole) {
            clearWithConsoleApi();
        }
        bytes = frame;
    }
    return writeAll(bytes.data(), bytes.size());
}

bool keyPressed(Key key) {
    return queryKey(key);
}

void pause(int milliseconds) {
    const ULONGLONG wake = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
    if (!inputIsConsole) {
        Sleep(static_cast<DWORD>(milliseconds));
        return;
    }
    // Waiting on the input handle takes the key events in as they come.
    for (ULONGLONG now = GetTickCount64(); now < wake; now = GetTickCount64()) {
        if (WaitForSingleObject(input, static_cast<DWORD>(wake - now)) == WAIT_OBJECT_0) {
            takeInput();
        }
    }
}

void waitForKey(const char* prompt) {
    // Keys typed during the game are dropped before the prompt shows, so
    // that only a key pressed after it ends the wait.
    if (inputIsConsole) {
        FlushConsoleInputBuffer(input);
    }
    writeAll(prompt, std::strlen(prompt));
    if (inputIsConsole) {
        for (;;) {
            INPUT_RECORD record;
            DWORD count = 0;
            if (!ReadConsoleInputW(input, &record, 1, &count)) {
                break;
            }
            if (count != 1 || record.EventType != KEY_EVENT) {
                continue;
            }
            const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
            Key arrow;
            const bool isArrow = arrowFromVirtualKey(event.wVirtualKeyCode, arrow);
            if (!event.bKeyDown) {
                if (isArrow) {
                    noteUp(arrow);
                }
                continue;
            }
            // An arrow held through the winning move repeats; that is no
            // new key press.
            if (!(isArrow && isDown(arrow))) {
                break;
            }
        }
    } else {
        // Any byte, or the end of the input, ends the wait.
        char byte;
        DWORD count = 0;
        ReadFile(input, &byte, 1, &count, nullptr);
    }
    writeAll("\n", 1);
}

} // namespace platform
