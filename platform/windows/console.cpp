// The Windows console taken for the game, its modes and the screen of the
// game's own, and what gives them back (ways_out.cpp says when).
//
// Where the console understands escape sequences (Windows 10 and later) the
// game draws on the alternate screen; elsewhere on a screen buffer of its
// own, through the console API. Either way the user's screen and scrollback
// are left as they were.
#include "console.h"

#include "frame_update.h"
#include "platform.h"

#include <cerrno>
#include <cstdlib>

namespace platform {

HANDLE input = INVALID_HANDLE_VALUE;
bool inputIsConsole = false;
HANDLE userOutput = INVALID_HANDLE_VALUE;
bool outputIsConsole = false;
HANDLE ownBuffer = INVALID_HANDLE_VALUE;
bool virtualTerminal = false;
bool colourShown = false;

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

void hideCursor(HANDLE screen) {
    CONSOLE_CURSOR_INFO hidden = changes.cursor;
    hidden.bVisible = FALSE;
    SetConsoleCursorInfo(screen, &hidden);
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
    hideCursor(ownBuffer);
    SetConsoleActiveScreenBuffer(ownBuffer);
}

// Keys come from the console whenever standard input is not one, whatever
// standard output is: redirected both ways (`labirint < nul > log`), the game
// is still played from the console it runs in.
void chooseInput() {
    input = GetStdHandle(STD_INPUT_HANDLE);
    inputIsConsole = GetConsoleMode(input, &changes.inputMode) != 0;
    if (!inputIsConsole) {
        const HANDLE console =
            CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
        if (console != INVALID_HANDLE_VALUE && GetConsoleMode(console, &changes.inputMode)) {
            input = console;
            inputIsConsole = true;
        } else if (console != INVALID_HANDLE_VALUE) {
            CloseHandle(console);
        }
    }
}

#ifndef LABIRINT_WITHOUT_ESCAPES
// The output modes frames rely on: processed output, so that a line end
// moves to the next line instead of showing as a glyph; escape sequences;
// and no DISABLE_NEWLINE_AUTO_RETURN, under which a line end only moves
// down, and each line of a frame would start where the last one ended.
// False where the console knows no escape sequences.
bool setOutputModes() {
    const DWORD on = ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
    const DWORD off = DISABLE_NEWLINE_AUTO_RETURN;
    return SetConsoleMode(userOutput, (changes.outputMode | on) & ~off) != 0;
}
#endif

// Keys arrive as key events with their virtual-key codes, unechoed; Ctrl-C
// stays a control event; a resized screen buffer sends an event too, so
// that a game waiting for a change wakes to it.
void setInputModes() {
    const DWORD off = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT;
    changes.inputModeSet = true;
    SetConsoleMode(input,
                   (changes.inputMode & ~off) | ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT);
}

} // namespace

void begin() {
    userOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    outputIsConsole = GetConsoleMode(userOutput, &changes.outputMode) != 0;
    chooseInput();
    if (outputIsConsole) {
        GetConsoleCursorInfo(userOutput, &changes.cursor);
        CONSOLE_SCREEN_BUFFER_INFO user;
        if (GetConsoleScreenBufferInfo(userOutput, &user)) {
            changes.attributes = user.wAttributes;
            changes.attributesFound = true;
        }
        // The console has no name that says it shows no colour: every one
        // since Windows NT shows sixteen. The user's background says
        // whether the looks read on it.
        colourShown =
            colourWanted(std::getenv("NO_COLOR"), nullptr) && looksShownOn(changes.attributes);
    }

    watchWaysOut();
    startChanges();
    if (inputIsConsole) {
        setInputModes();
        // A look at the input, without waiting, has Wine take its
        // terminal's input in hand (no echo) before the first frame shows:
        // else an arrow typed at once is echoed below the maze, where the
        // frames, drawn through the console API, never write.
        WaitForSingleObject(input, 0);
    }
    if (outputIsConsole) {
        // Given back on either path: under Wine, making a screen buffer of
        // the game's own active gives the user's its output mode too.
        changes.outputModeSet = true;
#ifndef LABIRINT_WITHOUT_ESCAPES
        virtualTerminal = setOutputModes();
#endif
        changes.cursorHidden = true;
        hideCursor(userOutput);
        // Marked before the write: a way out taken while it is held back
        // leaves a screen that may have been entered.
        changes.alternateScreen = virtualTerminal;
        if (!virtualTerminal) {
            takeOwnBuffer();
        }
    }
    finishChanges();
    if (virtualTerminal) {
        const char enter[] = "\x1b[?1049h";
        startWrite();
        writeAll(userOutput, enter, sizeof enter - 1);
        finishWrite();
    }
}

void giveBackInput() {
    if (changes.inputModeSet) {
        // Keys typed during the game are not meant for the shell.
        FlushConsoleInputBuffer(input);
        SetConsoleMode(input, changes.inputMode);
    }
}

// The game's own buffer is closed only from the frame loop's thread: on any
// other, a call of the frame loop may still be using the handle.
void giveBackOutput(bool closeOwnBuffer) {
    if (ownBuffer != INVALID_HANDLE_VALUE) {
        SetConsoleActiveScreenBuffer(userOutput);
        if (closeOwnBuffer) {
            CloseHandle(ownBuffer);
            ownBuffer = INVALID_HANDLE_VALUE;
        }
    }
    // Left while the escape sequences still work, and before the cursor is
    // shown: on the user's screen, not on the game's.
    if (changes.alternateScreen) {
        const char leave[] = "\x1b[?1049l";
        writeAll(userOutput, leave, sizeof leave - 1);
    }
    if (changes.cursorHidden) {
        SetConsoleCursorInfo(userOutput, &changes.cursor);
    }
    // Whatever colours the game's writes left: an escape sequence that
    // resets the look sets the console's default colours, which need not be
    // the user's.
    if (changes.attributesFound) {
        SetConsoleTextAttribute(userOutput, changes.attributes);
    }
    if (changes.outputModeSet) {
        SetConsoleMode(userOutput, changes.outputMode);
    }
}

void takeConsoleAgain(HANDLE screen) {
    // Under the lock, as in begin(): a way out gives back the input at once,
    // without waiting for the frame under way.
    startChanges();
    if (inputIsConsole) {
        setInputModes();
    }
    finishChanges();
#ifndef LABIRINT_WITHOUT_ESCAPES
    if (virtualTerminal) {
        setOutputModes();
    }
#endif
    hideCursor(screen);
}

} // namespace platform
