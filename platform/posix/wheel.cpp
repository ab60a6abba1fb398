// The mouse wheel on POSIX terminals. Over the alternate screen many
// terminals send the wheel as arrow keys ("alternate scroll", for pagers),
// which would steer "@". Where the terminal honours it, that is turned off
// (mode 1007), and that is enough. Mouse reporting (1000, in the SGR form
// of 1006) would keep the wheel from steering anywhere, but it takes the
// user's text selection and middle-click paste away, and a game stopped or
// killed from outside, which no handler sees, leaves it on: the shell then
// gets every click as typed text. So it is turned on, and its reports read
// and ignored, only where the terminal does not say it knows 1007: kitty
// 0.26 and WezTerm answer that they do not, and send arrows whenever mouse
// reporting is off; tmux, GNU screen and terminology do not answer.
#include "posix.h"

#include <csignal>

namespace platform::posix {
namespace {

const char alternateScrollOff[] = "\x1b[?1007l";
const char alternateScrollOn[] = "\x1b[?1007h";
const char mouseOn[] = "\x1b[?1000h\x1b[?1006h";
const char mouseOff[] = "\x1b[?1006l\x1b[?1000l";

// Alternate scroll as the terminal had it, as it answered the question
// asked before the game turned it off (askModeStates): 1 set, 2 reset, 0
// unknown to the terminal, 3 and 4 set or reset for good.
constexpr int wasSet = 1;
constexpr int unknownToIt = 0;
constexpr int setForGood = 3; // 1007 cannot be turned off there
constexpr int noAnswer = -1;
volatile sig_atomic_t alternateScroll = noAnswer;
// The terminal has answered all it was asked about its modes, or never
// will: the answer to the query that followed them has come, or is overdue.
volatile sig_atomic_t modesAnswered = 0;
timespec modesDue = {};
volatile sig_atomic_t wheelHeld = 0;
volatile sig_atomic_t mouseReported = 0;
volatile sig_atomic_t leaving = 0;

bool mouseNeeded() {
    if (alternateScroll == noAnswer && !modesAnswered) {
        const timespec left = timeUntil(modesDue);
        modesAnswered = left.tv_sec == 0 && left.tv_nsec == 0;
    }
    return alternateScroll == unknownToIt || alternateScroll == setForGood ||
           (alternateScroll == noAnswer && modesAnswered);
}

// An answer came after the whole frame that set the modes: mouse reporting
// goes on at once, with every handler held off, so that none gives the
// terminal back between the note and the write.
void turnMouseOnIfNeeded() {
    if (!wheelHeld || leaving || mouseReported || !mouseNeeded()) {
        return;
    }
    const sigset_t handled = handledSignals();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &handled, &previous);
    mouseReported = 1;
    writeAll(mouseOn, sizeof mouseOn - 1);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

} // namespace

void noteModesAsked() {
    modesDue = millisecondsFromNow(answerWait);
}

void noteAlternateScroll(int state) {
    alternateScroll = state;
    turnMouseOnIfNeeded();
}

void noteModesAnswered() {
    modesAnswered = 1;
    turnMouseOnIfNeeded();
}

void wheelModesOn() {
    wheelHeld = 1;
    leaving = 0;
}

void wheelModesLeaving() {
    leaving = 1;
}

void appendWheelModes(std::string& bytes) {
    if (!wheelHeld) {
        return;
    }
    bytes.append(alternateScrollOff);
    if (mouseNeeded()) {
        mouseReported = 1;
        bytes.append(mouseOn);
    }
}

// A terminal that never answered is one too old to be asked: those that
// offer alternate scroll without the question have it on from the start.
// Answers that come while the game leaves are read before this (the way
// out waits for them), so an answer given is never taken for none.
void wheelModesOff() {
    if (!wheelHeld) {
        return;
    }
    wheelHeld = 0;
    if (mouseReported) {
        mouseReported = 0;
        writeAll(mouseOff, sizeof mouseOff - 1);
    }
    if (alternateScroll == wasSet || alternateScroll == noAnswer) {
        writeAll(alternateScrollOn, sizeof alternateScrollOn - 1);
    }
}

} // namespace platform::posix
