// What each key event means on POSIX terminals: the events it reports to
// the game (event_queue.h), and the keys that signal or redraw.
//
// An ordinary terminal reports presses only, so every arrow counts as a
// tap. Where the terminal confirms it reports releases too, an arrow is
// pressed and then released, as on a console; losing the focus loses them
// all, since a release in another window is never reported. A letter typed
// as text is a tap on any terminal: none reports its release under the
// modes the game sets. A terminal
// may forget the mode (kitty's own reset does): a press of an arrow still
// taken as down, with no release between, shows the releases have stopped,
// and a press of another arrow, or the first after a pause of the keys,
// asks whether they still come (keyboard_modes.cpp asks and takes the
// answer).
#include "event_queue.h"
#include "platform.h"
#include "posix.h"
#include "terminal_input.h"

#include <csignal>

namespace platform {
namespace {

using namespace posix;

// Which arrows the terminal reported down and not yet up, and of each: has
// it repeated since it went down? A second press with no release between
// tells a terminal that stopped reporting releases.
bool down[4] = {};
bool repeated[4] = {};

// A press of one arrow while another is taken as down is what a player who
// holds one arrow and taps another does; it is also all a terminal that
// stopped reporting releases shows, once a second arrow is pressed. Its
// flags tell which, and until the answer the press counts as the terminal
// reports it. A terminal forgets its modes while nobody types (a reset by
// another program, kitty's own), and then the first arrow pressed would be
// taken as held, drawn on a screen the reset blanked: the first press after
// a pause of the keys asks too, so that an answer of flags 0 brings a whole
// frame at once.
Arrow lastPressed = Arrow::Up;
bool lastPressCounts = false; // not dropped since, with the keys typed before a prompt
constexpr int keyPause = 500; // milliseconds without a key event
timespec pauseEnds = {};      // passed before the first key

// The keys of one read came at once. A tap only marks its arrow pressed,
// whatever comes between, and another key does nothing but answer the
// prompt: a second of either in the same read tells the game nothing more,
// and a flood of them would only fill the queue.
bool tappedInRead[4] = {};
bool otherKeyInRead = false;

void queueTap(Arrow arrow) {
    bool& tapped = tappedInRead[static_cast<int>(arrow)];
    if (!tapped) {
        tapped = true;
        queueEvent(EventKind::Tapped, arrow);
    }
}

bool afterAPause() {
    const timespec left = timeUntil(pauseEnds);
    return left.tv_sec == 0 && left.tv_nsec == 0;
}

bool anotherDown(Arrow arrow) {
    const int slot = static_cast<int>(arrow);
    for (int other = 0; other < 4; ++other) {
        if (other != slot && down[other]) {
            return true;
        }
    }
    return false;
}

void takeArrow(const Input& event) {
    const auto arrow = static_cast<int>(event.arrow);
    const bool reportedPress = releasesConfirmed() && event.kind == InputKind::Press;
    if (reportedPress && down[arrow] && !repeated[arrow]) {
        distrustReleases();
    } else if (reportedPress && (anotherDown(event.arrow) || afterAPause())) {
        askWhetherReleasesStillCome();
    }
    pauseEnds = millisecondsFromNow(keyPause);
    repeated[arrow] = event.kind == InputKind::Repeat;
    if (event.kind == InputKind::Press) {
        lastPressed = event.arrow;
        lastPressCounts = true;
    }
    if (!releasesConfirmed()) {
        queueTap(event.arrow);
        return;
    }
    // A repeat of an arrow not known down (its press came before the keys
    // were lost) is its press.
    queueEvent(down[arrow] && event.kind == InputKind::Repeat ? EventKind::Repeated
                                                              : EventKind::Pressed,
               event.arrow);
    down[arrow] = true;
}

void takeRelease(const Input& event) {
    const auto arrow = static_cast<int>(event.arrow);
    pauseEnds = millisecondsFromNow(keyPause);
    if (down[arrow]) {
        down[arrow] = false;
        queueEvent(EventKind::Released, event.arrow);
    }
}

} // namespace

void posix::releaseArrows() {
    bool anyDown = false;
    for (bool& held : down) {
        anyDown = anyDown || held;
        held = false;
    }
    if (anyDown) {
        queueEvent(EventKind::KeysLost);
    }
}

// The arrows taken as down are not, and the last one pressed counts as the
// tap it was.
void posix::releasesStopped() {
    distrustReleases();
    if (lastPressCounts) {
        queueTap(lastPressed);
    }
}

void posix::forgetHeldArrows() {
    for (bool& held : down) {
        held = false;
    }
    lastPressCounts = false;
}

void posix::startRead() {
    for (bool& tapped : tappedInRead) {
        tapped = false;
    }
    otherKeyInRead = false;
}

void posix::takeKey(const Input& event) {
    switch (event.kind) {
    case InputKind::Press:
    case InputKind::Repeat:
        takeArrow(event);
        break;
    case InputKind::Release:
        takeRelease(event);
        break;
    case InputKind::TypedLetter:
        queueTap(event.arrow);
        break;
    case InputKind::OtherKey:
        if (!otherKeyInRead) {
            otherKeyInRead = true;
            queueEvent(EventKind::OtherKey);
        }
        break;
    case InputKind::KeyboardFlags:
        takeKeyboardFlags(event.flags);
        break;
    case InputKind::DeviceAttributes:
    case InputKind::ModeState:
        takeAnswer(event);
        break;
    case InputKind::FocusLost:
        releaseArrows();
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

} // namespace platform
