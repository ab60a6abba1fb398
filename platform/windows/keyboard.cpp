// The arrow keys on Windows: console key events with their down and up
// state, taken in while the game sleeps between frames.
//
// Keys come from the console's input, not from the global keyboard state,
// so that keys typed into another window do not steer the game, and the
// arrows typed during play are consumed here instead of reaching the shell
// afterwards.
#include "key_state.h"
#include "platform.h"
#include "console.h"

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

// Takes one input record into the key state. True for the press of a key
// that was not already down: an arrow's auto-repeat is no new press.
bool takeRecord(const INPUT_RECORD& record) {
    if (record.EventType == FOCUS_EVENT && !record.Event.FocusEvent.bSetFocus) {
        // A key released while another window has the focus sends no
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
        return event.bKeyDown != 0;
    }
    if (!event.bKeyDown) {
        noteUp(arrow);
        return false;
    }
    const bool fresh = !isDown(arrow);
    noteDown(arrow);
    return fresh;
}

// Takes in the console's waiting records without blocking. True when one
// of them was a new key press.
bool takeInput() {
    bool pressed = false;
    INPUT_RECORD records[64];
    DWORD waiting = 0;
    while (GetNumberOfConsoleInputEvents(input, &waiting) && waiting > 0) {
        DWORD count = 0;
        if (!ReadConsoleInputW(input, records, 64, &count) || count == 0) {
            break;
        }
        for (DWORD i = 0; i < count; ++i) {
            pressed = takeRecord(records[i]) || pressed;
        }
    }
    return pressed;
}

} // namespace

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
    // that only a key pressed after it ends the wait. They are read, not
    // flushed: a flush would drop the key-up of an arrow and leave it down.
    if (inputIsConsole) {
        takeInput();
    }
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
