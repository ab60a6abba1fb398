// What the console probe does to its console: opens it, leaves it as an
// earlier program may, reads its modes and its cells, writes records into
// its input.
#include "probe_console.h"

#include <algorithm>
#include <cstdio>
#include <vector>

// CONOUT$ names whichever screen buffer is active at the moment of opening, so callers open it
// afresh for each use and close the handle themselves.
HANDLE openConsole(const wchar_t* name) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

// A mode that cannot be read comes back as 0.
DWORD modeOf(const wchar_t* name) {
    const HANDLE console = openConsole(name);
    DWORD mode = 0;
    GetConsoleMode(console, &mode);
    CloseHandle(console);
    return mode;
}

std::string modes() {
    char line[64];
    std::snprintf(line, sizeof line, "%lx %lx", static_cast<unsigned long>(modeOf(L"CONIN$")),
                  static_cast<unsigned long>(modeOf(L"CONOUT$")));
    return line;
}

namespace {

void changeMode(const wchar_t* console, DWORD on, DWORD off) {
    HANDLE opened = openConsole(console);
    DWORD mode = 0;
    GetConsoleMode(opened, &mode);
    // Bits in neither mask keep their value, and `off` wins over `on`: mode 3 with 8 on and 2 off
    // becomes 9.
    SetConsoleMode(opened, (mode | on) & ~off);
    CloseHandle(opened);
}

} // namespace

void leaveAsAnEarlierProgram(const std::wstring& option) {
    if (option == L"output-modes") {
        changeMode(L"CONOUT$", DISABLE_NEWLINE_AUTO_RETURN, ENABLE_WRAP_AT_EOL_OUTPUT);
    } else if (option == L"unprocessed-output") {
        changeMode(L"CONOUT$", 0, ENABLE_PROCESSED_OUTPUT);
    } else if (option == L"vt-input") {
        changeMode(L"CONIN$", ENABLE_VIRTUAL_TERMINAL_INPUT, 0);
    } else if (option == L"user-colours") {
        // Only text written from now on takes these colours; cells already on the screen keep
        // theirs.
        SetConsoleTextAttribute(GetStdHandle(STD_OUTPUT_HANDLE),
                                BACKGROUND_BLUE | FOREGROUND_GREEN);
    } else if (option == L"light-console") {
        SetConsoleTextAttribute(GetStdHandle(STD_OUTPUT_HANDLE),
                                BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE);
    } else if (option == L"relay") {
        // Set in the probe's own environment, for the game to inherit. Wine reads it as a process
        // starts, so the running probe is not traced.
        SetEnvironmentVariableW(L"WINEDEBUG", L"+relay");
    }
    if (option == L"no-colour") {
        SetEnvironmentVariableW(L"NO_COLOR", L"1");
    }
}

// The record joins the end of the queue, behind those still waiting, so the game reads records in
// the order of the commands.
void inject(const INPUT_RECORD& record) {
    const HANDLE console = openConsole(L"CONIN$");
    DWORD written = 0;
    WriteConsoleInputW(console, &record, 1, &written);
    CloseHandle(console);
}

INPUT_RECORD keyRecord(WORD code, bool down, DWORD controls) {
    INPUT_RECORD record = {};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = code;
    // The scan code is derived from the virtual key, but the character stays 0: a reader must go
    // by key codes.
    record.Event.KeyEvent.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyW(code, 0));
    record.Event.KeyEvent.dwControlKeyState = controls;
    return record;
}

void waitUntilRead() {
    HANDLE console = openConsole(L"CONIN$");
    // The initial 1 only lets the loop begin; each check overwrites it. The wait has no time
    // limit, but ends if the count cannot be read.
    for (DWORD waiting = 1; GetNumberOfConsoleInputEvents(console, &waiting) && waiting > 0;) {
        Sleep(1);
    }
    CloseHandle(console);
}

namespace {

// Cleared by stopFlood() to end the thread, which looks at it before each batch.
volatile LONG flooding = 0;
DWORD floodLevel = 0;
volatile LONG flooded = 0;
HANDLE flooder = nullptr;

// Key-ups of X, which steer nothing, topped up whenever fewer wait.
DWORD WINAPI flood(void*) {
    const std::vector<INPUT_RECORD> batch(1000, keyRecord('X', false, 0));
    const HANDLE console = openConsole(L"CONIN$");
    while (flooding != 0) {
        DWORD waiting = 0;
        DWORD written = 0;
        // Tops up by whole batches, so the queue may pass the level: at level 3000, 2999 waiting
        // records become 3999. With enough waiting, or after a failed write, the thread sleeps
        // instead of spinning.
        if (GetNumberOfConsoleInputEvents(console, &waiting) && waiting < floodLevel &&
            WriteConsoleInputW(console, batch.data(), static_cast<DWORD>(batch.size()), &written)) {
            // Counts what the console accepted, not the size of the batch.
            InterlockedExchangeAdd(&flooded, static_cast<LONG>(written));
        } else {
            Sleep(1);
        }
    }
    CloseHandle(console);
    return 0;
}

} // namespace

void startFlood(DWORD level) {
    // The level and the flag must be set before the thread starts, or it could find the flag at 0
    // and leave at once.
    floodLevel = level;
    flooding = 1;
    flooder = CreateThread(nullptr, 0, flood, nullptr, 0, nullptr);
}

long stopFlood() {
    flooding = 0;
    // The thread must have ended before the wait for an empty queue, or it would go on refilling
    // it. After this the total no longer changes either.
    WaitForSingleObject(flooder, INFINITE);
    CloseHandle(flooder);
    waitUntilRead();
    return flooded;
}

void dumpWindowCells(const std::wstring& path) {
    HANDLE active = openConsole(L"CONOUT$");
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    GetConsoleScreenBufferInfo(active, &info);
    const SMALL_RECT& window = info.srWindow;
    const int width = window.Right - window.Left + 1;
    const auto columns = static_cast<DWORD>(width);
    std::vector<wchar_t> glyphs(columns);
    std::vector<WORD> colours(columns);
    std::string cells;
    for (SHORT line = window.Top; line <= window.Bottom; ++line) {
        DWORD read = 0;
        ReadConsoleOutputCharacterW(active, glyphs.data(), columns, COORD{window.Left, line},
                                    &read);
        ReadConsoleOutputAttribute(active, colours.data(), columns, COORD{window.Left, line},
                                   &read);
        // Each glyph becomes exactly one byte, "?" if outside ASCII, so that a position in the
        // text is also the column of the cell.
        std::string text(glyphs.size(), '?');
        std::transform(glyphs.begin(), glyphs.end(), text.begin(),
                       [](wchar_t glyph) { return glyph < 0x80 ? static_cast<char>(glyph) : '?'; });
        cells += text + "\n";
        for (const WORD attribute : colours) {
            char word[8];
            std::snprintf(word, sizeof word, "%x ", static_cast<unsigned>(attribute));
            cells += word;
        }
        // Turns the space after the last word into the line's end: three cells give "7 7 12".
        cells.back() = '\n';
    }
    CloseHandle(active);
    HANDLE dump = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              0, nullptr);
    DWORD written = 0;
    WriteFile(dump, cells.data(), static_cast<DWORD>(cells.size()), &written, nullptr);
    CloseHandle(dump);
}

// Asks through the probe's standard output handle, not CONOUT$, so another buffer being active
// does not change which one is read.
std::string attributes() {
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info);
    char word[8];
    std::snprintf(word, sizeof word, "%x", static_cast<unsigned>(info.wAttributes));
    return word;
}

// Is the buffer that CONOUT$ names, the active one, the buffer this
// process was given? A colour set through one handle is read through the
// other; nothing is drawn, so the screen stays as the game left it.
bool originalBufferActive() {
    const HANDLE mine = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE active = openConsole(L"CONOUT$");
    CONSOLE_SCREEN_BUFFER_INFO original = {};
    CONSOLE_SCREEN_BUFFER_INFO seen = {};
    GetConsoleScreenBufferInfo(mine, &original);
    const WORD mark = BACKGROUND_BLUE | FOREGROUND_RED | FOREGROUND_INTENSITY;
    SetConsoleTextAttribute(mine, mark);
    // The mark shows up through the second handle only if both name one buffer.
    const bool same = GetConsoleScreenBufferInfo(active, &seen) && seen.wAttributes == mark;
    // Put back so that attributes() reports the colours found here, not the mark.
    SetConsoleTextAttribute(mine, original.wAttributes);
    CloseHandle(active);
    return same;
}
