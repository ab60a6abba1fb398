// Every way out gives the console back as begin() found it: the game's end,
// a console control event (Ctrl-C, Ctrl-Break, the window closed, a logoff
// or a shutdown), which the system delivers on a thread of its own, and an
// unhandled exception.
//
// The control handler does not wait for a frame write to finish. The
// console holds output back while the user selects text or after the Pause
// key, and a pipe that nobody reads holds it back for good: the game must
// end all the same, within half a second. So no write is made under the
// lock. The handler stops every further write, gives the input back, and
// gives the output back only after the write under way has come back,
// finished or cancelled: a frame that landed after the game's screen was
// left would scribble on the user's screen, and one processed after the
// user's modes were back could show its escape sequences as text. Every
// wait of the handler is bounded.
#include "console.h"

#include "platform.h"

namespace platform {

ConsoleChanges changes;

namespace {

// Held by begin() while it changes the console, and for a moment by each
// write and each way out, never across a call that can block: a control
// handler that waits for it must still end the game at once. A critical
// section, not a slim lock: the crash filter may run on a thread that
// already holds it.
CRITICAL_SECTION consoleLock;

enum State : LONG { Playing, GivingBack, GivenBack };

// Under consoleLock.
LONG state = Playing;
DWORD claimer = 0; // the thread of the way out that gives the console back
bool writing = false;

HANDLE writeDone = nullptr; // set while no write is under way
HANDLE givenBack = nullptr; // set once the console is given back
HANDLE frameThread = nullptr;
DWORD frameThreadId = 0;

// The control handler's waits, in milliseconds: 400 at most, under half a
// second. A write that is merely slow is let finish; a held one cancelled.
constexpr DWORD writeFinishes = 100;
constexpr DWORD cancelTakes = 50;
constexpr DWORD outputGivenBack = 200;

[[noreturn]] void parkForever() {
    for (;;) {
        Sleep(INFINITE);
    }
}

// True for the one way out that gives the console back; `busy` tells
// whether a frame write was under way then.
bool claim(bool& busy) {
    EnterCriticalSection(&consoleLock);
    const bool mine = state == Playing;
    if (mine) {
        state = GivingBack;
        claimer = GetCurrentThreadId();
    }
    busy = writing;
    LeaveCriticalSection(&consoleLock);
    return mine;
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
    if (changes.outputModeSet) {
        SetConsoleMode(userOutput, changes.outputMode);
    }
}

DWORD WINAPI giveBackOutputAside(void*) {
    giveBackOutput(false);
    return 0;
}

// From a thread other than the frame loop's.
void giveBackOutputWithinBounds(bool busy) {
    if (busy && WaitForSingleObject(writeDone, writeFinishes) == WAIT_TIMEOUT) {
        CancelSynchronousIo(frameThread);
        WaitForSingleObject(writeDone, cancelTakes);
    }
    // Leaving the alternate screen is a write too, held back as the frame
    // was: it runs on a thread of its own, cancelled if it does not return.
    const HANDLE aside = CreateThread(nullptr, 0, giveBackOutputAside, nullptr, 0, nullptr);
    if (aside == nullptr) {
        giveBackOutput(false);
        return;
    }
    if (WaitForSingleObject(aside, outputGivenBack) == WAIT_TIMEOUT) {
        CancelSynchronousIo(aside);
        WaitForSingleObject(aside, cancelTakes);
    }
    CloseHandle(aside);
}

void giveBack(bool busy) {
    giveBackInput();
    if (GetCurrentThreadId() == frameThreadId) {
        giveBackOutput(true);
    } else if (outputIsConsole) {
        // Output that is no console has nothing to give back, and the
        // write under way can be left blocked until the process ends.
        giveBackOutputWithinBounds(busy);
    }
    EnterCriticalSection(&consoleLock);
    state = GivenBack;
    LeaveCriticalSection(&consoleLock);
    SetEvent(givenBack);
}

BOOL WINAPI onControl(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
        bool busy = false;
        if (claim(busy)) {
            giveBack(busy);
        } else {
            // The game's end, on the frame loop's thread, is giving it back.
            WaitForSingleObject(givenBack, writeFinishes + outputGivenBack);
        }
        // The status the system's own handler would give.
        ExitProcess(STATUS_CONTROL_C_EXIT);
    }
    default:
        return FALSE;
    }
}

LONG WINAPI onCrash(EXCEPTION_POINTERS*) {
    bool busy = false;
    if (claim(busy)) {
        giveBack(busy);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

} // namespace

void watchWaysOut() {
    InitializeCriticalSection(&consoleLock);
    writeDone = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    givenBack = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    frameThreadId = GetCurrentThreadId();
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &frameThread, 0,
                    FALSE, DUPLICATE_SAME_ACCESS);
    state = Playing;
    // A process started with `start /b`, or in a process group of its own,
    // inherits "ignore Ctrl-C": the system would never call the handler for
    // it, and nothing would quit the game. Taking Ctrl-C again comes first.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(onControl, TRUE);
    SetUnhandledExceptionFilter(onCrash);
}

void startChanges() {
    EnterCriticalSection(&consoleLock);
    if (state != Playing) {
        // A Ctrl-C came first: its handler found nothing changed, and ends
        // the process.
        LeaveCriticalSection(&consoleLock);
        parkForever();
    }
}

void finishChanges() {
    LeaveCriticalSection(&consoleLock);
}

void startWrite() {
    EnterCriticalSection(&consoleLock);
    const bool playing = state == Playing;
    if (playing) {
        writing = true;
        ResetEvent(writeDone);
    }
    LeaveCriticalSection(&consoleLock);
    if (!playing) {
        parkForever();
    }
}

void finishWrite() {
    EnterCriticalSection(&consoleLock);
    writing = false;
    SetEvent(writeDone);
    const bool playing = state == Playing;
    LeaveCriticalSection(&consoleLock);
    if (!playing) {
        parkForever();
    }
}

void end() {
    bool busy = false;
    if (claim(busy)) {
        giveBack(busy);
        return;
    }
    EnterCriticalSection(&consoleLock);
    const bool byThisThread = claimer == GetCurrentThreadId();
    LeaveCriticalSection(&consoleLock);
    if (!byThisThread) {
        // A control handler gives the console back and ends the process.
        parkForever();
    }
}

} // namespace platform
