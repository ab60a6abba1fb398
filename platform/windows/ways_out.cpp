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

#include <string>
#include <vector>

namespace platform {

ConsoleChanges changes;

namespace {

// Held by begin() while it changes the console, and for a moment by each
// write and each way out, never across a call that can block: a control
// handler that waits for it must still end the game at once. A critical
// section, not a slim lock: the crash filter may run on a thread that
// already holds it.
CRITICAL_SECTION consoleLock;

// KeptFrame: the won game's last frame is being written on the user's screen
// once the console is given back; Ended: a control handler ends the process.
enum State : LONG { Playing, GivingBack, GivenBack, KeptFrame, Ended };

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

DWORD WINAPI giveBackOutputAside(void* /*unused*/) {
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
    HANDLE aside = CreateThread(nullptr, 0, giveBackOutputAside, nullptr, 0, nullptr);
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

// After the console was given back: a kept frame's write still under way is
// cancelled, and the user's output mode and colours put back; none can start
// any more.
void endKeptFrame() {
    EnterCriticalSection(&consoleLock);
    const bool keeping = state == KeptFrame;
    state = Ended;
    LeaveCriticalSection(&consoleLock);
    if (keeping) {
        CancelSynchronousIo(frameThread);
        WaitForSingleObject(givenBack, cancelTakes);
        SetConsoleMode(userOutput, changes.outputMode);
        SetConsoleTextAttribute(userOutput, changes.attributes);
    }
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
            // The game's end, on the frame loop's thread, is giving it back,
            // or writing the kept frame after that.
            WaitForSingleObject(givenBack, writeFinishes + outputGivenBack);
            endKeptFrame();
        }
        // The status the system's own handler would give.
        ExitProcess(STATUS_CONTROL_C_EXIT);
    }
    default:
        return FALSE;
    }
}

LONG WINAPI onCrash(EXCEPTION_POINTERS* /*unused*/) {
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

void writeKeptFrame(const std::string& text, const std::vector<KeptRun>& runs) {
    EnterCriticalSection(&consoleLock);
    bool mine = state == GivenBack;
    if (mine) {
        state = KeptFrame;
        ResetEvent(givenBack);
        SetConsoleMode(userOutput, changes.outputMode | ENABLE_PROCESSED_OUTPUT);
    }
    LeaveCriticalSection(&consoleLock);
    if (!mine) {
        parkForever();
    }
    size_t from = 0;
    for (const KeptRun& run : runs) {
        // Each run's colours are set only while no handler has taken over,
        // so that none come after the user's, which the handler gives back.
        EnterCriticalSection(&consoleLock);
        mine = state == KeptFrame && SetConsoleTextAttribute(userOutput, run.attributes);
        LeaveCriticalSection(&consoleLock);
        if (!mine || !writeAll(userOutput, text.data() + from, run.end - from)) {
            break;
        }
        from = run.end;
    }
    EnterCriticalSection(&consoleLock);
    SetConsoleMode(userOutput, changes.outputMode);
    SetConsoleTextAttribute(userOutput, changes.attributes);
    mine = state == KeptFrame;
    state = mine ? GivenBack : state;
    SetEvent(givenBack);
    LeaveCriticalSection(&consoleLock);
    if (!mine) {
        parkForever();
    }
}

void end() {
    endPromptLine();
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
