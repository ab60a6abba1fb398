// The one wait of the game on POSIX systems: for a key, a signal's wake or
// a time limit, and what each means to the game as events. The signal
// handlers only note a continue or a resize and wake this wait; it is the
// one place that acts on them, takes the terminal back after a stop and
// learns its size.
#include "event_queue.h"
#include "platform.h"
#include "posix.h"

namespace platform {
namespace {

using namespace posix;

// A terminal in another's mode, with no continue to come, is looked at
// again this often rather than read in a busy loop.
constexpr int otherModeLook = 100; // milliseconds

bool passed(const timespec& deadline) {
    const timespec left = timeUntil(deadline);
    return left.tv_sec == 0 && left.tv_nsec == 0;
}

bool earlier(const timespec& one, const timespec& other) {
    return one.tv_sec < other.tv_sec || (one.tv_sec == other.tv_sec && one.tv_nsec < other.tv_nsec);
}

// What the signal handlers noted. Continued after a stop, the game takes
// the terminal back: what was typed before it is gone (the stop drops it,
// or the shell read it), and so are the arrows held. A resize, a continue,
// Ctrl-L or the focus back leave a screen to draw whole.
void takeNotedChanges() {
    if (comeBackIfResumed()) {
        dropQueuedKeys();
        forgetHeldKeys();
        queueEvent(EventKind::KeysLost);
    }
    learnSize();
    if (takeOwedRedraw()) {
        queueEvent(EventKind::Redraw);
    }
}

// The wait's end: the limit, or sooner the moment a lone Escape becomes
// the Escape key.
const timespec* waitEnds(const timespec* limit) {
    const timespec* escapeEnds = loneEscapeEnds();
    if (escapeEnds != nullptr && (limit == nullptr || earlier(*escapeEnds, *limit))) {
        return escapeEnds;
    }
    return limit;
}

} // namespace

Event nextEvent(int milliseconds) {
    const timespec deadline = millisecondsFromNow(milliseconds > 0 ? milliseconds : 0);
    const timespec* const limit = milliseconds < 0 ? nullptr : &deadline;
    for (;;) {
        takeNotedChanges();
        Event event;
        if (takeQueuedEvent(event)) {
            return event;
        }
        // Past the limit, what comes next waits for the next wait: a flood
        // of input would otherwise keep this one from ending.
        if (limit != nullptr && passed(*limit)) {
            return event;
        }
        if (inputHasEnded()) {
            waitForWake(limit); // only a signal can change anything now
            continue;
        }
        if (inputWithin(waitEnds(limit))) {
            if (!takeReadyInput() && !resumePending()) {
                const timespec look = millisecondsFromNow(otherModeLook);
                waitForWake(limit != nullptr && earlier(*limit, look) ? limit : &look);
            }
            continue;
        }
        const timespec* escapeEnds = loneEscapeEnds();
        if (escapeEnds != nullptr && passed(*escapeEnds)) {
            takeLoneEscape();
        }
    }
}

} // namespace platform
