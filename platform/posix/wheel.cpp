// The mouse wheel on POSIX terminals. Over the alternate screen many
// terminals send the wheel as arrow keys ("alternate scroll", for pagers),
// which would steer "@". Where the terminal honours it, that is turned off
// (mode 1007); kitty 0.26 and WezTerm ignore 1007 and send arrows whenever
// mouse reporting is off, so mouse reporting is turned on as well (1000, in
// the SGR form of 1006), and its reports are read and ignored.
#include "posix.h"

#include <csignal>

namespace platform::posix {
namespace {

const char wheelOn[] = "\x1b[?1007l\x1b[?1000h\x1b[?1006h";
const char wheelOff[] = "\x1b[?1006l\x1b[?1000l";
const char alternateScrollOn[] = "\x1b[?1007h";

// Alternate scroll as the terminal had it, as it answered the question
// asked before the game turned it off (askModeStates): 1 set, 2 reset, 0
// unknown to the terminal, 3 and 4 set or reset for good.
constexpr int wasSet = 1;
constexpr int noAnswer = -1;
volatile sig_atomic_t alternateScroll = noAnswer;
volatile sig_atomic_t wheelReported = 0;

} // namespace

void noteAlternateScroll(int state) {
    alternateScroll = state;
}

void wheelModesOn() {
    wheelReported = 1;
}

void appendWheelModes(std::string& bytes) {
    if (wheelReported) {
        bytes.append(wheelOn);
    }
}

// A terminal that never answered is one too old to be asked: those that
// offer alternate scroll without the question have it on from the start.
void wheelModesOff() {
    if (!wheelReported) {
        return;
    }
    wheelReported = 0;
    writeAll(wheelOff, sizeof wheelOff - 1);
    if (alternateScroll == wasSet || alternateScroll == noAnswer) {
        writeAll(alternateScrollOn, sizeof alternateScrollOn - 1);
    }
}

} // namespace platform::posix
