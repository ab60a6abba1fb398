// Test helper, run under Wine in the terminal the test drives: starts the
// game in its own console, writes into that console what a real one would
// deliver (key and focus records), and reports to a file what the console
// looks like during and after the game.
//
//   labirint_console_probe <game.exe> <commands> <report> [options]
//
// `commands` is read a line at a time:
//   key <virtual-key code> <1 down | 0 up> [<control key state>]   a key record
//   focus <1 gained | 0 lost>                a focus record
//   modes                                    reports "modes <input> <output>"
//   ctrl-c                                   sends the event, waits for the
//                                            game, reports "ended <ms>" or
//                                            "ended never" after 20 s
//   flood <n>                                keeps n or more key records
//                                            waiting in the console, until
//   calm                                     reports "flooded <records>"
//                                            once the game has read them
//   pending                                  reports "pending <records>"
//   drained                                  reports "drained" once the game
//                                            has read every record written
//   resized <columns> <lines>                a buffer-size record, as a console
//                                            sends when its window is resized
//   exited                                   waits for the game, reports
//                                            "exited <status>"
//   again                                    starts the game once more, in the
//                                            same console, once it has exited
//   cells <name>                             writes the window of the active
//                                            screen buffer, its glyphs and
//                                            attributes (probe_console.h), to
//                                            the file "cells-<name>", then
//                                            reports "dumped <name>"
//   finish                                   waits for the game, then reports
// Options: `nul` gives the game NUL as standard input; `stdout-file` a file
// "frames" beside the report as standard output, `stdout-pipe` a pipe that
// nobody reads; `vt-input` turns ENABLE_VIRTUAL_TERMINAL_INPUT on first, as
// an earlier program may have left it; `output-modes` leaves the output
// with DISABLE_NEWLINE_AUTO_RETURN on and ENABLE_WRAP_AT_EOL_OUTPUT off,
// `unprocessed-output` with ENABLE_PROCESSED_OUTPUT off; `new-group` starts
// the game in a process group of its own, to which `ctrl-c` then goes alone;
// `ctrl-c-at-start` sends Ctrl-C as soon as the game has changed the
// console's input mode, while it is still starting; `relay` has Wine trace
// the game's calls (and only the game's) to standard error; `no-colour`
// gives the game NO_COLOR=1 (else it has none); `user-colours` leaves the
// console in green on blue (`color 12`), `light-console` in black on grey
// (`color 70`). The reports "before" and "after" end in
// "attributes <the console's colours>".
#include "probe_console.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

HANDLE report = INVALID_HANDLE_VALUE;
DWORD ctrlCGroup = 0; // everyone on the console, or the game's own group

void say(const std::string& line) {
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(report, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void endGame(const PROCESS_INFORMATION& game) {
    const ULONGLONG sent = GetTickCount64();
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, ctrlCGroup);
    if (WaitForSingleObject(game.hProcess, 20000) != WAIT_OBJECT_0) {
        say("ended never");
        TerminateProcess(game.hProcess, 1);
        return;
    }
    say("ended " + std::to_string(GetTickCount64() - sent));
}

// In hexadecimal.
std::string exitStatus(const PROCESS_INFORMATION& game) {
    DWORD status = 0;
    GetExitCodeProcess(game.hProcess, &status);
    char text[32];
    std::snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(status));
    return text;
}

// A file beside the report at `reportPath`, named `name`.
std::wstring besideReport(const std::wstring& reportPath, const wchar_t* name) {
    return reportPath.substr(0, reportPath.find_last_of(L"/\\") + 1) + name;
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
    bool stdoutFile = false;
    bool stdoutPipe = false;
    DWORD creation = 0;
    // Colour or none is the test's to choose, whatever the environment of
    // the tests says.
    SetEnvironmentVariableW(L"NO_COLOR", nullptr);
    for (int i = 4; i < argc; ++i) {
        const std::wstring option = argv[i];
        nul = nul || option == L"nul";
        ctrlCAtStart = ctrlCAtStart || option == L"ctrl-c-at-start";
        stdoutFile = stdoutFile || option == L"stdout-file";
        stdoutPipe = stdoutPipe || option == L"stdout-pipe";
        if (option == L"new-group") {
            creation = CREATE_NEW_PROCESS_GROUP;
        }
        leaveAsAnEarlierProgram(option);
    }
    report =
        CreateFileW(argv[3], GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    const HANDLE commands = CreateFileW(argv[2], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_CURSOR_INFO cursor = {};
    GetConsoleCursorInfo(GetStdHandle(STD_OUTPUT_HANDLE), &cursor);
    say("before " + modes() + " cursor " + std::to_string(cursor.bVisible) + " attributes " +
        attributes());

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE unread = INVALID_HANDLE_VALUE; // kept open, never read
    if (nul || stdoutFile || stdoutPipe) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    if (nul) {
        startup.hStdInput = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        &inheritable, OPEN_EXISTING, 0, nullptr);
    }
    if (stdoutFile) {
        startup.hStdOutput = CreateFileW(besideReport(argv[3], L"frames").c_str(), GENERIC_WRITE,
                                         FILE_SHARE_READ, &inheritable, CREATE_ALWAYS, 0, nullptr);
    }
    if (stdoutPipe) {
        CreatePipe(&unread, &startup.hStdOutput, &inheritable, 4096);
        SetHandleInformation(unread, HANDLE_FLAG_INHERIT, 0);
    }
    std::wstring line = L"\"" + std::wstring(argv[1]) + L"\"";
    PROCESS_INFORMATION game = {};
    const DWORD before = modeOf(L"CONIN$");
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, creation, nullptr, nullptr,
                        &startup, &game)) {
        say("cannot start the game");
        return 1;
    }
    // The group of a process started with CREATE_NEW_PROCESS_GROUP is named
    // by that process's id.
    ctrlCGroup = creation == CREATE_NEW_PROCESS_GROUP ? game.dwProcessId : 0;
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
            unsigned controls = ENHANCED_KEY;
            if (std::sscanf(command.c_str(), "key %x %d %x", &code, &flag, &controls) >= 2) {
                inject(keyRecord(static_cast<WORD>(code), flag != 0, controls));
            } else if (std::sscanf(command.c_str(), "focus %d", &flag) == 1) {
                INPUT_RECORD record = {};
                record.EventType = FOCUS_EVENT;
                record.Event.FocusEvent.bSetFocus = flag != 0;
                inject(record);
            } else if (std::sscanf(command.c_str(), "resized %u %d", &code, &flag) == 2) {
                INPUT_RECORD record = {};
                record.EventType = WINDOW_BUFFER_SIZE_EVENT;
                record.Event.WindowBufferSizeEvent.dwSize =
                    COORD{static_cast<SHORT>(code), static_cast<SHORT>(flag)};
                inject(record);
            } else if (command == "exited") {
                WaitForSingleObject(game.hProcess, INFINITE);
                say("exited " + exitStatus(game));
            } else if (command == "again") {
                CloseHandle(game.hProcess);
                CloseHandle(game.hThread);
                std::wstring again = L"\"" + std::wstring(argv[1]) + L"\"";
                if (!CreateProcessW(nullptr, &again[0], nullptr, nullptr, TRUE, creation, nullptr,
                                    nullptr, &startup, &game)) {
                    say("cannot start the game again");
                    return 1;
                }
                ctrlCGroup = creation == CREATE_NEW_PROCESS_GROUP ? game.dwProcessId : 0;
            } else if (command == "modes") {
                say("modes " + modes());
            } else if (command == "ctrl-c") {
                endGame(game);
            } else if (std::sscanf(command.c_str(), "flood %u", &code) == 1) {
                startFlood(code);
            } else if (command == "pending") {
                DWORD waiting = 0;
                GetNumberOfConsoleInputEvents(GetStdHandle(STD_INPUT_HANDLE), &waiting);
                say("pending " + std::to_string(waiting));
            } else if (command == "drained") {
                waitUntilRead();
                say("drained");
            } else if (command == "calm") {
                say("flooded " + std::to_string(stopFlood()));
            } else if (command.compare(0, 6, "cells ") == 0) {
                const std::string name = command.substr(6);
                const std::wstring file = L"cells-" + std::wstring(name.begin(), name.end());
                dumpWindowCells(besideReport(argv[3], file.c_str()));
                say("dumped " + name);
            } else if (command == "finish") {
                WaitForSingleObject(game.hProcess, INFINITE);
                GetConsoleCursorInfo(GetStdHandle(STD_OUTPUT_HANDLE), &cursor);
                say(std::string("after ") + modes() + " cursor " + std::to_string(cursor.bVisible) +
                    " status " + exitStatus(game) + " original-buffer " +
                    std::to_string(originalBufferActive()) + " attributes " + attributes());
                return 0;
            }
        }
    }
    return 1;
}
