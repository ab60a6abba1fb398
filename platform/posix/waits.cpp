// The waits of the frame loop on POSIX systems: the pause between frames,
// the wait at no cost while nothing can change, and the wait for the last
// key. Each takes in the keys that arrive meanwhile.
#include "key_state.h"
#include "platform.h"
#include "posix.h"

#include <termios.h>

namespace platform {

using namespace posix;

void posix::waitForInput() {
    if (!inputHasEnded() && inputWithin(nullptr)) {
        takeReadyInput();
    }
}

bool keyWaiting() {
    return pressWaiting();
}

bool waitForChange() {
    if (!comeBackIfResumed()) {
        waitForInput();
        comeBackIfResumed();
    }
    // A terminal lost is reported by the next frame, which cannot be drawn.
    return !inputHasEnded() || inputIsTerminal;
}

void pause(int milliseconds) {
    sleepUntil(millisecondsFromNow(milliseconds));
    comeBackIfResumed();
    takeInput();
}

void waitForKey(const char* prompt) {
    // Keys typed during the game are dropped before the prompt shows, so
    // that only a key pressed after it ends the wait.
    awaitKeyboardAnswer();
    if (inputIsTerminal) {
        tcflush(input, TCIFLUSH);
    } else {
        takeInput();
    }
    forgetHeldKeys();
    showPrompt(prompt);
    while (!inputHasEnded()) {
        // Back from a stop, or resized: the frame and the prompt again.
        const bool cameBack = comeBackIfResumed();
        if (learnSize() || cameBack || screenForgotten()) {
            redrawScreen();
        }
        // A lone Escape is the Escape key once nothing follows it.
        const timespec escapeWait = millisecondsFromNow(50);
        const bool escapeFirst = escapePending();
        if (!inputWithin(escapeFirst ? &escapeWait : nullptr)) {
            if (escapeFirst) {
                break; // the Escape key, whatever ended the wait
            }
            continue; // woken by a signal
        }
        if (takeReadyInput().pressed) {
            break;
        }
    }
    writeAll("\n", 1);
}

} // namespace platform
