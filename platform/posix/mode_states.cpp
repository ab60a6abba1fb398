// The terminal asked (DECRQM) how it has the modes the game changes or
// relies on, before it changes any of them, and its answers passed on to
// the files that use them: alternate scroll to the wheel's, the switch to
// the game's screen to the screen's.
#include "posix.h"

namespace platform::posix {

// The answers come before the answer to the device attributes query that
// follows, which the way out already waits for.
void askModeStates() {
    const char askModes[] = "\x1b[?1007$p\x1b[?1047$p";
    noteModesAsked();
    writeAll(askModes, sizeof askModes - 1);
}

void noteModeState(int mode, int state) {
    if (mode == 1007) {
        noteAlternateScroll(state);
    } else if (mode == 1047) {
        noteScreenSwitch(state);
    }
}

} // namespace platform::posix
