// The keyboard's modes on POSIX terminals, and what the keys mean: the
// handshake of the keyboard enhancement protocol, focus reports, and the
// arrows that each key event presses or releases.
//
// An ordinary terminal reports presses only, so every arrow counts as a
// tap. Where the terminal confirms it reports releases too, the game knows
// which arrows are down, as on a console; losing the focus then releases
// them all, since a release in another window is never reported. A terminal
// may forget the mode (kitty's own reset does): a whole frame sets it
// again and asks, a press of an arrow still taken as down, with no release
// between, shows the releases have stopped, and a press of another arrow,
// or the first after a pause of the keys, asks whether they still come.
#include "key_state.h"
#include "platform.h"
#include "posix.h"
#include "terminal_input.h"

#include <algorithm>
#include <csignal>
#include <iterator>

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

// Of each arrow taken as down: has it repeated since it went down?
bool repeated[4] = {};

void releaseArrows() {
    for (const Key key : {Key::Up, Key::Down, Key::Left, Key::Right}) {
        noteUp(key);
    }
}

// Taps from now on, until the terminal confirms releases again, which the
// whole frame asks it to.
void distrustReleases() {
    protocol = Checking;
    releaseArrows();
    forgetScreen();
}

// A press of one arrow while another is taken as down is what a player who
// holds one arrow and taps another does; it is also all a terminal that
// stopped reporting releases shows, once a second arrow is pressed. Its
// flags tell which, and until the answer the press counts as the terminal
// reports it. A terminal forgets its modes while nobody types (a reset by
// another program, kitty's own), and then the first arrow pressed would be
// taken as held, drawn on a screen the reset blanked: the first press after
// a pause of the keys asks too, so that an answer of flags 0 brings a whole
// frame at once. Each question is answered in turn; a terminal that leaves
// one unanswered keeps no later one from being asked.
volatile sig_atomic_t flagsAsked = 0;
Key lastPressed = Key::Up;
constexpr int keyPause = 500; // milliseconds without a key event
timespec pauseEnds = {};      // passed before the first key

bool afterAPause() {
    const timespec left = timeUntil(pauseEnds);
    return left.tv_sec == 0 && left.tv_nsec == 0;
}

bool anotherDown(Key key) {
    const Key arrows[] = {Key::Up, Key::Down, Key::Left, Key::Right};
    return std::any_of(std::begin(arrows), std::end(arrows),
                       [key](Key other) { return other != key && isDown(other); });
}

void askWhetherReleasesStillCome() {
    ++flagsAsked;
    noteQuestionSent();
    writeAll(askFlags, sizeof askFlags - 1);
}

// Releases have stopped: the arrows taken as down are not, and the last one
// pressed counts as the tap it was.
void takeFlagsAnswer(int flags) {
    --flagsAsked;
    if ((flags & reportsEventTypes) == 0) {
        distrustReleases();
        notePress(lastPressed);
    }
}

} // namespace

void posix::takeKey(const Input& event) {
    const auto arrow = static_cast<int>(event.key);
    switch (event.kind) {
    case InputKind::Press:
    case InputKind::Repeat: {
        const bool reportedPress = protocol == Confirmed && event.kind == InputKind::Press;
        if (reportedPress && isDown(event.key) && !repeated[arrow]) {
            distrustReleases();
        } else if (reportedPress && (anotherDown(event.key) || afterAPause())) {
            askWhetherReleasesStillCome();
        }
        pauseEnds = millisecondsFromNow(keyPause);
        repeated[arrow] = event.kind == InputKind::Repeat;
        if (event.kind == InputKind::Press) {
            lastPressed = event.key;
        }
        if (protocol == Confirmed) {
            noteDown(event.key);
        } else {
            notePress(event.key);
        }
        break;
    }
    case InputKind::Release:
        noteUp(event.key);
        pauseEnds = millisecondsFromNow(keyPause);
        break;
    case InputKind::KeyboardFlags:
        if (protocol == Asked) {
            protocol = Checking;
            pushReleaseReports();
            noteQuestionSent();
            writeAll(askFlags, sizeof askFlags - 1);
        } else if (protocol == Checking) {
            protocol = (event.flags & reportsEventTypes) != 0 ? Confirmed : Refused;
        } else if (protocol == Confirmed && flagsAsked > 0) {
            takeFlagsAnswer(event.flags);
        }
        break;
    case InputKind::DeviceAttributes:
        takeAnswer(event);
        break;
    case InputKind::FocusLost:
        releaseArrows();
        break;
    case InputKind::ModeState:
        takeAnswer(event);
        break;
    case InputKind::Mouse: // the wheel, or a click: nothing to steer by
        break;
    case InputKind::Interrupt:
        raise(SIGINT);
        break;
    case InputKind::Quit:
        raise(SIGQUIT);
        break;
    case InputKind::Suspend:
        raise(SIGTSTP);
        break;
    case InputKind::Redraw:
        // The size too: a terminal the game only draws on (`labirint >
        // /dev/pts/3`) sends its resizes to its own foreground job.
        noteResize();
        forgetScreen();
        break;
    case InputKind::FocusGained: // whatever happened meanwhile, the whole frame heals it
        forgetScreen();
        break;
    case InputKind::None:
        break;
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
        noteQuestionSent();
        bytes.append(setReleases).append(askFlags);
        protocol = Checking;
        flagsAsked = 0; // answers on their way now count for this check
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
