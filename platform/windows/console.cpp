// The Windows console taken for the game and given back: its modes, the
// screen of the game's own, and every way out.
//
// Where the console understands escape sequences (Windows 10 and later) the
// game draws on the alternate screen; elsewhere on a screen buffer of its
// own, through the console API. Either way the user's screen and scrollback
// are left as they were.
#include "console.h"

#include "platform.h"

#include <cerrno>

namespace platform {

HANDLE input = INVALID_HANDLE_VALUE;
bool inputIsConsole = false;
HANDLE userOutput = INVALID_HANDLE_VALUE;
bool outputIsConsole = false;
HANDLE ownBuffer = INVALID_HANDLE_VALUE;
bool virtualTerminal = false;
CRITICAL_SECTION consoleLock;

bool writeAll(HANDLE to, const char* text, size_t count) {
    while (count > 0) {
        DWORD written = 0;
        const DWORD chunk = count > 65536 ? 65536 : static_cast<DWORD>(count);
        if (!WriteFile(to, text, chunk, &written, nullptr)) {
            errno = GetLastError() == ERROR_NO_DATA || GetLastError() == ERROR_BROKEN_PIPE ? EPIPE
                                                                                           : EIO;
            return false;
        }
        text += written;
        count -= written;
    }
    return true;
}

namespace {

DWORD originalInputMode = 0;
DWORD originalOutputMode = 0;
CONSOLE_CURSOR_INFO originalCursor = {};
volatile LONG consoleTaken = 0;

// What begin() has changed so far, so that a way out taken halfway undoes
// exactly that.
bool inputModeSet = false;
bool outputModeSet = false;
bool cursorHidden = false;
bool alternateScreen = false;

// Runs once, from whichever way out comes first: the game's end, a console
// control event (on its own thread) or an unhandled exception.
void giveBackConsole() {
    EnterCriticalSection(&consoleLock);
    if (InterlockedExchange(&consoleTaken, 0) != 0) {
        if (ownBuffer != INVALID_HANDLE_VALUE) {
            SetConsoleActiveScreenBuffer(userOutput);
            CloseHandle(ownBuffer);
            ownBuffer = INVALID_HANDLE_VALUE;
        }
        if (alternateScreen) {
            const char leave[] = "\x1b[?1049l";
            writeAll(userOutput, leave, sizeof leave - 1);
        }
        if (cursorHidden) {
            SetConsoleCursorInfo(userOutput, &originalCursor);
        }
        if (outputModeSet) {
            SetConsoleMode(userOutput, originalOutputMode);
        }
        if (inputModeSet) {
            // Keys typed during the game are not meant for the shell.
            FlushConsoleInputBuffer(input);
            SetConsoleMode(input, originalInputMode);
        }
    }
    LeaveCriticalSection(&consoleLock);
}

BOOL WINAPI onControl(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // Held to the end: no frame starts after the modes are given back.
        EnterCriticalSection(&consoleLock);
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

// A console that cannot show escape sequences gets a screen buffer of the
// game's own, the size of the user's window, so that it has no scrollback.
void takeOwnBuffer() {
    CONSOLE_SCREEN_BUFFER_INFO user;
    ownBuffer =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (ownBuffer == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(userOutput, &user)) {
        return;
    }
    SetConsoleScreenBufferSize(
        ownBuffer, COORD{static_cast<SHORT>(user.srWindow.Right - user.srWindow.Left + 1),
                         static_cast<SHORT>(user.srWindow.Bottom - user.srWindow.Top + 1)});
    CONSOLE_CURSOR_INFO hidden = originalCursor;
    hidden.bVisible = FALSE;
    SetConsoleCursorInfo(ownBuffer, &hidden);
    SetConsoleActiveScreenBuffer(ownBuffer);
}

// Keys come from the console even when standard input was redirected, as
// long as there is a console to play in.
void chooseInput() {
    input = GetStdHandle(STD_INPUT_HANDLE);
    inputIsConsole = GetConsoleMode(input, &originalInputMode) != 0;
    if (!inputIsConsole && outputIsConsole) {
        const HANDLE console =
            CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
        if (console != INVALID_HANDLE_VALUE && GetConsoleMode(console, &originalInputMode)) {
            input = console;
            inputIsConsole = true;
        }
    }
}

} // namespace

void begin() {
    InitializeCriticalSection(&consoleLock);
    userOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    outputIsConsole = GetConsoleMode(userOutput, &originalOutputMode) != 0;
    chooseInput();
    if (outputIsConsole) {
        GetConsoleCursorInfo(userOutput, &originalCursor);
    }

    // Taken before anything changes, and changed under the lock: a Ctrl-C
    // now waits for the changes to finish and then undoes every one.
    EnterCriticalSection(&consoleLock);
    consoleTaken = 1;
    SetConsoleCtrlHandler(onControl, TRUE);
    SetUnhandledExceptionFilter(onCrash);
    if (inputIsConsole) {
        // Keys arrive as key events with their virtual-key codes, unechoed;
        // Ctrl-C stays a control event; a resized screen buffer sends an
        // event too, so that a game waiting for a change wakes to it.
        const DWORD off = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT;
        inputModeSet = true;
        SetConsoleMode(input,
                       (originalInputMode & ~off) | ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT);
    }
    if (outputIsConsole) {
#ifndef LABIRINT_WITHOUT_ESCAPES
        outputModeSet = true;
        virtualTerminal = SetConsoleMode(userOutput, originalOutputMode | ENABLE_PROCESSED_OUTPUT |
                                                         ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
#endif
        CONSOLE_CURSOR_INFO hidden = originalCursor;
        hidden.bVisible = FALSE;
        cursorHidden = true;
        SetConsoleCursorInfo(userOutput, &hidden);
        if (virtualTerminal) {
            const char enter[] = "\x1b[?1049h";
            alternateScreen = true;
            writeAll(userOutput, enter, sizeof enter - 1);
        } else {
            takeOwnBuffer();
        }
    }
    LeaveCriticalSection(&consoleLock);
}

void end() {
    giveBackConsole();
}

} // namespace platform
