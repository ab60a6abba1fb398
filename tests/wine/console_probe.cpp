// Test helper, run under Wine in the terminal the test drives: starts the
// game in its own console, writes into that console what a real one would
// deliver (key and focus records), and reports to a file what the console
// looks like during and after the game.
//
//   labirint_console_probe <game.exe> <commands> <report> [options]
//
// `commands` is read a line at a time:
//   key <virtual-key code> <1 down | 0 up>   a key record
//   focus <1 gained | 0 lost>                a focus record
//   modes                                    reports "modes <input> <output>"
//   finish                                   waits for the game, then reports
// Options: `nul` gives the game NUL as standard input; `vt-input` turns
// ENABLE_VIRTUAL_TERMINAL_INPUT on first, as an earlier program may have
// left it; `ctrl-c-at-start` sends Ctrl-C as soon as the game has changed
// the console's input mode, while it is still starting; `relay` has Wine
// trace the game's calls (and only the game's) to standard error.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

HANDLE report = INVALID_HANDLE_VALUE;

void say(const std::string& line) {
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(report, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

HANDLE openConsole(const wchar_t* name) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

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

void inject(const INPUT_RECORD& record) {
    const HANDLE console = openConsole(L"CONIN$");
    DWORD written = 0;
    WriteConsoleInputW(console, &record, 1, &written);
    CloseHandle(console);
}

INPUT_RECORD keyRecord(WORD code, bool down) {
    INPUT_RECORD record = {};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = code;
    record.Event.KeyEvent.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyW(code, 0));
    record.Event.KeyEvent.dwControlKeyState = ENHANCED_KEY;
    return record;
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
    const bool same = GetConsoleScreenBufferInfo(active, &seen) && seen.wAttributes == mark;
    SetConsoleTextAttribute(mine, original.wAttributes);
    CloseHandle(active);
    return same;
}

BOOL WINAPI survive(DWORD) {
    return TRUE; // Ctrl-C is for the game; the probe reports after it
}

void sendCtrlCOnceStarted(const PROCESS_INFORMATION& game, DWORD before) {
    while (modeOf(L"CONIN$") == before && WaitForSingleObject(game.hProcess, 0) == WAIT_TIMEOUT) {
    }
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fputs("usage: labirint_console_probe <game.exe> <commands> <report> [options]\n",
                   stderr);
        return 2;
    }
    bool nul = false;
    bool ctrlCAtStart = false;
    for (int i = 4; i < argc; ++i) {
        const std::wstring option = argv[i];
        nul = nul || option == L"nul";
        ctrlCAtStart = ctrlCAtStart || option == L"ctrl-c-at-start";
        if (option == L"relay") {
            SetEnvironmentVariableW(L"WINEDEBUG", L"+relay");
        }
        if (option == L"vt-input") {
            const HANDLE console = openConsole(L"CONIN$");
            DWORD mode = 0;
            GetConsoleMode(console, &mode);
            SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_INPUT);
            CloseHandle(console);
        }
    }
    report =
        CreateFileW(argv[3], GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    const HANDLE commands = CreateFileW(argv[2], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_CURSOR_INFO cursor = {};
    GetConsoleCursorInfo(GetStdHandle(STD_OUTPUT_HANDLE), &cursor);
    say("before " + modes() + " cursor " + std::to_string(cursor.bVisible));

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    if (nul) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        &inheritable, OPEN_EXISTING, 0, nullptr);
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    std::wstring line = L"\"" + std::wstring(argv[1]) + L"\"";
    PROCESS_INFORMATION game = {};
    const DWORD before = modeOf(L"CONIN$");
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &game)) {
        say("cannot start the game");
        return 1;
    }
    SetConsoleCtrlHandler(survive, TRUE);
    say("started");
    if (ctrlCAtStart) {
        sendCtrlCOnceStarted(game, before);
    }

    std::string pending;
    for (;;) {
        char bytes[256];
        DWORD count = 0;
        if (!ReadFile(commands, bytes, sizeof bytes, &count, nullptr) || count == 0) {
            break;
        }
        pending.append(bytes, count);
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string command = pending.substr(0, end);
            pending.erase(0, end + 1);
            unsigned code = 0;
            int flag = 0;
            if (std::sscanf(command.c_str(), "key %x %d", &code, &flag) == 2) {
                inject(keyRecord(static_cast<WORD>(code), flag != 0));
            } else if (std::sscanf(command.c_str(), "focus %d", &flag) == 1) {
                INPUT_RECORD record = {};
                record.EventType = FOCUS_EVENT;
                record.Event.FocusEvent.bSetFocus = flag != 0;
                inject(record);
            } else if (command == "modes") {
                say("modes " + modes());
            } else if (command == "finish") {
                WaitForSingleObject(game.hProcess, INFINITE);
                DWORD status = 0;
                GetExitCodeProcess(game.hProcess, &status);
                GetConsoleCursorInfo(GetStdHandle(STD_OUTPUT_HANDLE), &cursor);
                char text[32];
                std::snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(status));
                say(std::string("after ") + modes() + " cursor " + std::to_string(cursor.bVisible) +
                    " status " + text + " original-buffer " +
                    std::to_string(originalBufferActive()));
                return 0;
            }
        }
    }
    return 1;
}
