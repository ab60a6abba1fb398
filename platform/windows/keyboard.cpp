// The keys on Windows: console input records, with their down and up state,
// read while the game waits and reported as events (input_records.cpp says
// what each means).
//
// Keys come from the console's input, not from the global keyboard state,
// so that keys typed into another window do not steer the game, and the
// keys typed during play are consumed here instead of reaching the shell
// afterwards.
#include "console.h"
#include "event_queue.h"
#include "platform.h"

#include <chrono>

namespace platform {
namespace {

HeldKeys held;
bool inputGone = false; // reported once, as InputEnded

// At most this many records are taken in at a time, so that a flood (a
// long paste, a program writing records) cannot hold the frame loop: a
// pause still ends on time, and the frame after it is drawn.
constexpr DWORD recordsPerTake = 1024;

void endInput() {
    if (!inputGone) {
        inputGone = true;
        queueEvent(EventKind::InputEnded);
    }
}

// True when the record asks for the screen to be drawn whole.
bool takeRecord(const INPUT_RECORD& record) {
    Event event;
    if (!meaningOf(record, held, event)) {
        return false;
    }
    if (event.kind == EventKind::Redraw) {
        forgetScreen();
        return true;
    }
    queueEvent(event.kind, event.arrow);
    return false;
}

// Takes in up to `most` of the console's waiting records without blocking.
// The screen is forgotten as soon as a record asks for it, but the Redraw
// comes once, after the keys read with it: a key that wakes the game draws
// the whole frame then, and a Redraw first would draw it twice running, once
// before the key and once after.
void takeInput(DWORD most) {
    INPUT_RECORD records[64];
    DWORD waiting = 0;
    bool redraw = false;
    while (most > 0 && GetNumberOfConsoleInputEvents(input, &waiting) && waiting > 0) {
        DWORD count = 0;
        if (!ReadConsoleInputW(input, records, most < 64 ? most : 64, &count)) {
            // A console that cannot be read is as good as gone.
            endInput();
            break;
        }
        if (count == 0) {
            break;
        }
        most -= count;
        for (DWORD i = 0; i < count; ++i) {
            redraw = takeRecord(records[i]) || redraw;
        }
    }
    if (redraw) {
        queueEvent(EventKind::Redraw);
    }
}

// Input that is no console (there is none to take keys from) never steers:
// whatever comes is a key, to answer the final prompt, until it ends.
Event fromOtherInput(int milliseconds) {
    Event event;
    if (milliseconds >= 0 || inputGone) {
        Sleep(milliseconds >= 0 ? static_cast<DWORD>(milliseconds) : INFINITE);
        return event;
    }
    char bytes[256];
    DWORD count = 0;
    if (ReadFile(input, bytes, sizeof bytes, &count, nullptr) && count > 0) {
        event.kind = EventKind::OtherKey;
        return event;
    }
    inputGone = true;
    event.kind = EventKind::InputEnded;
    return event;
}

} // namespace

Event nextEvent(int milliseconds) {
    Event event;
    if (takeQueuedEvent(event)) {
        return event;
    }
    if (!inputIsConsole) {
        return fromOtherInput(milliseconds);
    }
    // Without a limit, not even the clock is read: a game that waits for a
    // key makes no call but the wait.
    using Clock = std::chrono::steady_clock;
    Clock::time_point limit;
    if (milliseconds >= 0) {
        limit = Clock::now() + std::chrono::milliseconds(milliseconds);
    }
    for (;;) {
        DWORD wait = INFINITE;
        if (milliseconds >= 0) {
            // A limit of 0 has passed already: what came since waits for the
            // next wait. Else a flood of keys (a long paste) would hold a
            // pause that takes events until its limit, and the frame after
            // it, for good.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(limit - Clock::now());
            if (left.count() <= 0) {
                return event;
            }
            wait = static_cast<DWORD>(left.count());
        }
        if (inputGone) {
            Sleep(wait);
            return event;
        }
        // Waiting on the input handle wakes for the records as they come.
        switch (WaitForSingleObject(input, wait)) {
        case WAIT_OBJECT_0:
            takeInput(recordsPerTake);
            break;
        case WAIT_TIMEOUT:
            return event;
        default:
            // A console handle that cannot be waited on is as good as gone.
            endInput();
            break;
        }
        // Records that mean nothing (a key-up, the mouse) leave the wait on.
        if (takeQueuedEvent(event)) {
            return event;
        }
    }
}

void dropTypedKeys() {
    // Read, not flushed: a flush would drop the key-up of a key held, whose
    // repeats would then count as new keys. Only those waiting now: a flood
    // that goes on must not hold the game here.
    DWORD waiting = 0;
    if (inputIsConsole && !inputGone && GetNumberOfConsoleInputEvents(input, &waiting)) {
        takeInput(waiting);
    }
    dropQueuedKeys();
}

} // namespace platform
