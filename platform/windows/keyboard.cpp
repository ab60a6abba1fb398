// The arrow keys on Windows: console key events with their down and up
// state, taken in while the game sleeps between frames or waits for a
// change.
//
// Keys come from the console's input, not from the global keyboard state,
// so that keys typed into another window do not steer the game, and the
// arrows typed during play are consumed here instead of reaching the shell
// afterwards.
#include "console.h"
#include "key_state.h"
#include "platform.h"

namespace platform {
namespace {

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

bool isModifier(WORD code) {
    switch (code) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
        return true;
    default:
        return false;
    }
}

// Takes one input record into the key state and the screen's. True for the
// press of a key that was not already down: an arrow's auto-repeat is no
// new press.
bool takeRecord(const INPUT_RECORD& record) {
    if (asksForWholeFrame(record)) {
        forgetScreen();
        return false;
    }
    if (record.EventType == FOCUS_EVENT) {
        // Lost: a key released while another window has the focus sends no
        // key-up here; held keys are forgotten rather than stuck.
        forgetKeys();
        return false;
    }
    if (record.EventType != KEY_EVENT) {
        return false;
    }
    const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
    Key arrow;
    if (!arrowFromVirtualKey(event.wVirtualKeyCode, arrow)) {
        return endsPrompt(record);
    }
    if (!event.bKeyDown) {
        noteUp(arrow);
        return false;
    }
    const bool fresh = !isDown(arrow);
    noteDown(arrow);
    return fresh;
}

// At most this many records are taken in at a time, so that a flood (a
// long paste, a program writing records) cannot hold the frame loop: a
// pause still ends on time, and the frame after it is drawn.
constexpr DWORD recordsPerTake = 1024;

// Takes in up to `most` of the console's waiting records without blocking.
// True when one of them was a new key press.
bool takeInput(DWORD most = recordsPerTake) {
    bool pressed = false;
    INPUT_RECORD records[64];
    DWORD waiting = 0;
    while (most > 0 && GetNumberOfConsoleInputEvents(input, &waiting) && waiting > 0) {
        DWORD count = 0;
        if (!ReadConsoleInputW(input, records, most < 64 ? most : 64, &count) || count == 0) {
            break;
        }
        most -= count;
        for (DWORD i = 0; i < count; ++i) {
            pressed = takeRecord(records[i]) || pressed;
        }
    }
    return pressed;
}

} // namespace

bool asksForWholeFrame(const INPUT_RECORD& record) {
    switch (record.EventType) {
    case WINDOW_BUFFER_SIZE_EVENT:
        // A resize may rewrap or scroll what is on screen.
        return true;
    case FOCUS_EVENT:
        // Whatever happened to the screen while another window had the
        // focus, the whole frame heals it.
        return record.Event.FocusEvent.bSetFocus != 0;
    case KEY_EVENT: {
        const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
        const DWORD ctrl = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;
        // With an Alt key too it is AltGr on many layouts, typing a letter.
        const DWORD alt = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
        return event.bKeyDown && event.wVirtualKeyCode == 'L' &&
               (event.dwControlKeyState & ctrl) != 0 && (event.dwControlKeyState & alt) == 0;
    }
    default:
        return false;
    }
}

bool endsPrompt(const INPUT_RECORD& record) {
    // A modifier alone is no key to the user, and Ctrl goes down before the
    // L of a Ctrl-L, which redraws the prompt instead.
    return record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
           !isModifier(record.Event.KeyEvent.wVirtualKeyCode) && !asksForWholeFrame(record);
}

bool keyPressed(Key key) {
    return queryKey(key);
}

bool keyWaiting() {
    return pressWaiting();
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

bool waitForChange() {
    if (!inputIsConsole) {
        // Such input never steers (there is a console to steer from whenever
        // there is a screen), so only its end is news: nothing can change.
        char bytes[256];
        DWORD count = 0;
        while (ReadFile(input, bytes, sizeof bytes, &count, nullptr) && count > 0) {
        }
        return false;
    }
    // Only what would steer the next poll otherwise ends the wait, a release
    // included: the arrow that won into a wall let go, another one still
    // held takes over. Auto-repeats, the release of a key that was not
    // winning, mouse and menu records change nothing: taken in, and the wait
    // goes on.
    Key winner = Key::Up;
    const bool had = nextWinner(winner);
    while (!nextPollDiffers(had, winner) && !screenForgotten()) {
        // A console handle that cannot be waited on is as good as gone.
        if (WaitForSingleObject(input, INFINITE) != WAIT_OBJECT_0) {
            return false;
        }
        takeInput();
    }
    return true;
}

void waitForKey(const char* prompt) {
    // Keys typed during the game are dropped before the prompt shows, so
    // that only a key pressed after it ends the wait. They are read, not
    // flushed: a flush would drop the key-up of an arrow and leave it down.
    // Only those waiting now: a flood that goes on must not hold the prompt.
    DWORD waiting = 0;
    if (inputIsConsole && GetNumberOfConsoleInputEvents(input, &waiting)) {
        takeInput(waiting);
    }
    // The prompt comes with the whole frame: whatever else the screen shows
    // goes, such as, under Wine, the echo of a key typed before Wine took
    // its terminal's input in hand, left where no frame writes.
    forgetScreen();
    writeUnderFrame(prompt);
    if (inputIsConsole) {
        for (;;) {
            INPUT_RECORD record;
            DWORD count = 0;
            if (!ReadConsoleInputW(input, &record, 1, &count)) {
                break;
            }
            if (count == 1 && takeRecord(record)) {
                break;
            }
            if (screenForgotten()) {
                redrawScreen();
            }
        }
    } else {
        // Any byte, or the end of the input, ends the wait.
        char byte;
        DWORD count = 0;
        ReadFile(input, &byte, 1, &count, nullptr);
    }
    if (!outputIsConsole) {
        writeUnderFrame("\n");
    }
}

} // namespace platform
