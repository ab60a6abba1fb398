// The keyboard's modes on POSIX terminals while the game holds one: focus
// reports, the wheel's modes and, where the terminal has it, key releases,
// through the handshake of the keyboard enhancement protocol; the questions
// it asks the terminal, and what the answers say. A terminal may forget
// the mode (kitty's own reset does): a whole frame sets it again and asks.
#include "posix.h"
#include "terminal_input.h"

#include <csignal>

namespace platform {
namespace {

using namespace posix;

// How far the handshake has come. The first question goes with a device
// attributes query, which every terminal answers: an answer to that alone
// means there is no protocol. After pushing "report event types" the game
// asks again, and trusts releases only if the terminal says it took them.
enum Protocol : int { Unknown, Asked, Checking, Confirmed, Refused, Absent };
volatile sig_atomic_t protocol = Unknown;
volatile sig_atomic_t releasesPushed = 0;
volatile sig_atomic_t focusReported = 0;
// The terminal has answered a device attributes query: it answers the
// next one too, so the way out can wait for it.
volatile sig_atomic_t attributesAnswered = 0;

const char askProtocol[] = "\x1b[?u\x1b[c";
const char pushReleases[] = "\x1b[>2u";
const char askFlags[] = "\x1b[?u";
// Sets the flags of the entry the game pushed, or makes one where a reset
// emptied the terminal's stack; pushing again would pile entries up.
const char setReleases[] = "\x1b[=2;1u";
const char focusOn[] = "\x1b[?1004h";
const char focusOff[] = "\x1b[?1004l";
const char popReleases[] = "\x1b[<u";
// Asked after the modes are off: its answer marks the end of what the
// terminal sent while they were still on.
const char askAttributes[] = "\x1b[c";
constexpr int reportsEventTypes = 2;

void pushReleaseReports() {
    releasesPushed = 1;
    writeAll(pushReleases, sizeof pushReleases - 1);
}

// Questions whether releases still come, asked on a press of an arrow
// (keys.cpp), not answered yet. Each question is answered in turn; a
// terminal that leaves one unanswered keeps no later one from being asked.
volatile sig_atomic_t flagsAsked = 0;
// The check of a whole frame, which sets the flags and asks for them: its
// answer not in yet, and how many answers to earlier questions may come
// before it. Those tell of the flags before they were set again (0 after
// kitty's reset); a terminal that leaves one of them unanswered must not
// have the check's own answer taken for it, so only the flags with
// releases decide at once.
volatile sig_atomic_t checkAsked = 0;
volatile sig_atomic_t answersBeforeCheck = 0;

void askFlagsNow() {
    noteQuestionSent();
    writeAll(askFlags, sizeof askFlags - 1);
}

// Answers come in the order of their questions. Releases reported, in any
// answer, are releases reported now.
void takeCheckAnswer(int flags) {
    if ((flags & reportsEventTypes) != 0) {
        protocol = Confirmed;
        checkAsked = 0;
        answersBeforeCheck = 0;
    } else if (answersBeforeCheck > 0) {
        --answersBeforeCheck;
    } else if (checkAsked) {
        checkAsked = 0;
        protocol = Refused;
    } else if (flagsAsked > 0) {
        --flagsAsked; // a press's question, since releases were distrusted
    }
}

} // namespace

bool posix::releasesConfirmed() {
    return protocol == Confirmed;
}

// Taps from now on, until the terminal confirms releases again, which the
// whole frame asks it to.
void posix::distrustReleases() {
    protocol = Checking;
    releaseArrows();
    forgetScreen();
}

void posix::askWhetherReleasesStillCome() {
    ++flagsAsked;
    askFlagsNow();
}

// After the first answer the game pushes "report event types" and asks
// again, and trusts releases only if the terminal says it took them.
void posix::takeKeyboardFlags(int flags) {
    if (protocol == Asked) {
        protocol = Checking;
        pushReleaseReports();
        checkAsked = 1;
        askFlagsNow();
    } else if (protocol == Checking) {
        takeCheckAnswer(flags);
    } else if (protocol == Confirmed && flagsAsked > 0) {
        --flagsAsked;
        if ((flags & reportsEventTypes) == 0) {
            releasesStopped();
        }
    }
}

// A terminal that answers the first question for the protocol has it: its
// releases are asked for once the game holds the terminal again.
void posix::takeAnswer(const Input& event) {
    switch (event.kind) {
    case InputKind::ModeState:
        noteModeState(event.mode, event.flags);
        break;
    case InputKind::KeyboardFlags:
        if (protocol == Asked) {
            protocol = Checking;
        }
        break;
    case InputKind::DeviceAttributes:
        attributesAnswered = 1;
        if (protocol == Asked) {
            protocol = Absent;
        }
        noteModesAnswered();
        break;
    default:
        break;
    }
}

bool posix::keyboardAnswerDue() {
    return protocol == Asked || protocol == Checking;
}

// Asked, and turned on, only where the answers and reports can be read:
// elsewhere the game draws as on a terminal that answers nothing.
void posix::keyboardModesOn() {
    if (!oneTerminal) {
        return;
    }
    focusReported = 1;
    wheelModesOn();
    if (protocol == Unknown) {
        protocol = Asked;
        askModeStates();
        noteQuestionSent();
        writeAll(askProtocol, sizeof askProtocol - 1);
    } else if ((protocol == Checking || protocol == Confirmed) && !releasesPushed) {
        pushReleaseReports();
    }
}

// Releases are asked for again only where the game's entry is on the
// terminal's stack and the terminal has answered for the protocol; until it
// confirms again, arrows are taps. Arrows taken as down are released: what
// the terminal forgot, it will not report.
void posix::appendKeyboardModes(std::string& bytes) {
    if (focusReported) {
        bytes.append(focusOn);
    }
    appendWheelModes(bytes);
    if (releasesPushed && (protocol == Checking || protocol == Confirmed || protocol == Refused)) {
        answersBeforeCheck = answersBeforeCheck + flagsAsked + checkAsked;
        flagsAsked = 0;
        checkAsked = 1;
        noteQuestionSent();
        bytes.append(setReleases).append(askFlags);
        protocol = Checking;
        releaseArrows();
    }
}

// With `drain`, a question ends the way out where the terminal answers
// one: what it sent while the modes were still on (the release of Ctrl-C's
// "c", a focus report) comes before its answer, and none of it may reach
// the shell.
void posix::keyboardModesOff(bool drain) {
    wheelModesLeaving();
    if (drain && protocol == Asked) {
        // The first question's answers are still on their way: they tell
        // how to give the modes back, and must not reach the shell either.
        dropInputUntilAnswer();
        if (protocol == Asked) {
            protocol = Absent;
        }
    }
    wheelModesOff();
    const bool asksLast =
        drain && (focusReported || releasesPushed) && (attributesAnswered || releasesPushed);
    if (releasesPushed) {
        releasesPushed = 0;
        writeAll(popReleases, sizeof popReleases - 1);
    }
    if (focusReported) {
        focusReported = 0;
        writeAll(focusOff, sizeof focusOff - 1);
    }
    if (asksLast) {
        noteQuestionSent();
        writeAll(askAttributes, sizeof askAttributes - 1);
        dropInputUntilAnswer();
    }
}

} // namespace platform
