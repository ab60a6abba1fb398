// What each key event means on POSIX terminals: the arrows it presses or
// releases, and the keys that signal or redraw.
//
// An ordinary terminal reports presses only, so every arrow counts as a
// tap. Where the terminal confirms it reports releases too, the game knows
// which arrows are down, as on a console; losing the focus then releases
// them all, since a release in another window is never reported. A terminal
// may forget the mode (kitty's own reset does): a press of an arrow still
// taken as down, with no release between, shows the releases have stopped,
// and a press of another arrow, or the first after a pause of the keys,
// asks whether they still come (keyboard_modes.cpp asks and takes the
// answer).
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

// Of each arrow taken as down: has it repeated since it went down?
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

void takeArrow(const Input& event) {
    const auto arrow = static_cast<int>(event.key);
    const bool reportedPress = releasesConfirmed() && event.kind == InputKind::Press;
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
    if (releasesConfirmed()) {
        noteDown(event.key);
    } else {
        notePress(event.key);
    }
}

} // namespace

void posix::releaseArrows() {
    for (const Key key : {Key::Up, Key::Down, Key::Left, Key::Right}) {
        noteUp(key);
    }
}

// The arrows taken as down are not, and the last one pressed counts as the
// tap it was.
void posix::releasesStopped() {
    distrustReleases();
    notePress(lastPressed);
}

void posix::takeKey(const Input& event) {
    switch (event.kind) {
    case InputKind::Press:
    case InputKind::Repeat:
        takeArrow(event);
        break;
    case InputKind::Release:
        noteUp(event.key);
        pauseEnds = millisecondsFromNow(keyPause);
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
