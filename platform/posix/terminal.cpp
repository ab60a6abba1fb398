// The terminal on POSIX systems: its modes while the game holds it, and
// every way out and back. Each way out (the game's end, a signal that ends
// it, Ctrl-Z) gives the terminal back as it was; a game continued after any
// stop takes it again, but only once it is in the terminal's foreground:
// a game in the background never touches the terminal. A game whose
// terminal is no longer its controlling terminal has lost whoever started
// it, and ends as on a hangup.
#include "platform.h"
#include "posix.h"

#include <cerrno>
#include <csignal>
#include <termios.h>

namespace platform {
namespace posix {

bool inputIsTerminal = false;
bool outputIsTerminal = false;
bool oneTerminal = false;
bool colourShown = false;

} // namespace posix

namespace {

using namespace posix;

// The settings the terminal had when the game first held its foreground.
termios original;
bool originalKnown = false;

// Shared with the signal handlers. `held` is set before the terminal is
// changed at all, so that whatever a signal interrupts can be undone.
volatile sig_atomic_t held = 0;
volatile sig_atomic_t resumed = 0;
volatile sig_atomic_t hadControllingTerminal = 0;

// A background game is woken this often to see whether it has been brought
// to the foreground, which bash's `fg` of a running job says with no signal,
// or whether its shell is gone, which no signal says either. Only a game in
// the background pays for it; one in front waits without a timeout.
constexpr int backgroundLook = 100; // milliseconds

int terminal() {
    return inputIsTerminal ? input : outputIsTerminal ? output : -1;
}

enum Place { Foreground, Background, Orphaned };

// Async-signal-safe. A terminal that never was our controlling terminal has
// no job control, and is the game's as long as it runs; one that was and
// is no longer was taken from the game with the session that started it.
Place place() {
    const pid_t owner = tcgetpgrp(terminal());
    if (owner >= 0) {
        hadControllingTerminal = 1;
        return owner == getpgrp() ? Foreground : Background;
    }
    return hadControllingTerminal ? Orphaned : Foreground;
}

// Async-signal-safe. Stopped by a signal no handler sees and continued in
// the background, the game finds the terminal in the shell's hands, and its
// settings the shell's own; but its screen and modes are still on, and the
// shell would run on the game's screen with no cursor. Only they are undone,
// with SIGTTOU held off so that neither the writes nor a change of settings
// can stop the game again. Settings that upper-case the output (`stty
// olcuc`) would turn CSI ?1049l into CSI ?1049L: they are left aside for
// these writes alone, and put back, once the writes are out, exactly as
// the shell had them.
void leaveFromTheBackground() {
    sigset_t ttou;
    sigset_t previous;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &previous);
    termios shells = {};
    const bool rewrites =
        outputIsTerminal && tcgetattr(output, &shells) == 0 && rewritesEscapes(shells);
    if (rewrites) {
        const termios plain = keepingEscapes(shells);
        tcsetattr(output, TCSADRAIN, &plain);
    }
    keyboardModesOff(false);
    hideGameScreen();
    if (rewrites) {
        tcsetattr(output, TCSADRAIN, &shells);
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void takeTerminal() {
    const int device = terminal();
    if (device < 0 || place() != Foreground) {
        return;
    }
    held = 1;
    if (!originalKnown) {
        originalKnown = tcgetattr(device, &original) == 0;
    }
    if (originalKnown) {
        const termios game = gameSettings(original);
        tcsetattr(device, TCSANOW, &game);
    }
    if (outputIsTerminal) {
        showGameScreen();
    }
    keyboardModesOn();
}

// Waits while the game is in the background, until a SIGCONT (as `fg` of a
// stopped job sends it) wakes it to look again, or the next look.
void waitForForeground() {
    while (terminal() >= 0) {
        const Place now = place();
        if (now == Orphaned) {
            leaveAsOnHangup();
        }
        if (now == Foreground) {
            return;
        }
        const timespec look = millisecondsFromNow(backgroundLook);
        waitForWake(&look);
    }
}

} // namespace

// Async-signal-safe. Keys typed during the game are discarded, so that none
// of them reach the shell afterwards; so are the frames not yet sent, which
// on a slow link would hold the user's screen back for seconds.
void posix::giveBackTerminal() {
    if (!held) {
        return;
    }
    held = 0;
    if (place() == Background) {
        leaveFromTheBackground();
        return;
    }
    if (outputIsTerminal) {
        tcflush(output, TCOFLUSH);
    }
    boundWritesToAnotherTerminal();
    keyboardModesOff(true);
    hideGameScreen();
    unboundWrites();
    while (originalKnown && tcsetattr(terminal(), TCSAFLUSH, &original) != 0 && errno == EINTR) {
    }
}

void posix::noteResumed() {
    resumed = 1;
    wake();
}

bool posix::resumePending() {
    return resumed != 0;
}

void posix::leaveAsOnHangup() {
    const sigset_t handled = handledSignals();
    sigprocmask(SIG_BLOCK, &handled, nullptr);
    giveBackTerminal();
    endBySignal(SIGHUP);
    _exit(128 + SIGHUP); // not reached: nothing can catch it now
}

namespace {

// Waits for the foreground and takes the terminal, learning its size anew:
// the screen is the game's again, to be drawn whole.
void comeBack() {
    waitForForeground();
    const sigset_t handled = handledSignals();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &handled, &previous);
    // The continue that brought the game to the foreground is answered here:
    // answered again, it would take the terminal twice.
    resumed = 0;
    takeTerminal();
    noteResize();
    forgetScreen();
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

} // namespace

bool posix::comeBackIfResumed() {
    if (!resumed) {
        return false;
    }
    const sigset_t handled = handledSignals();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &handled, &previous);
    resumed = 0;
    if (held && place() == Background) {
        held = 0;
        leaveFromTheBackground();
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    comeBack();
    return true;
}

void begin() {
    fillClosedStandardStreams();
    inputIsTerminal = isatty(input) == 1;
    outputIsTerminal = isatty(output) == 1;
    oneTerminal = inputIsTerminal && outputIsTerminal && sameTerminal(input, output);
    if (outputIsTerminal) {
        refuseDumbTerminal();
        colourShown = colourAllowed();
    }
    openKeyboardReader();
    openWakePipe();
    catchSignals();
    // Started in the background, the game takes the terminal, and learns
    // how it was, only once brought to the foreground.
    comeBack();
    learnSize();
}

void end() {
    endPromptLine();
    awaitKeyboardAnswer();
    const sigset_t handled = handledSignals();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &handled, &previous);
    giveBackTerminal();
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

} // namespace platform
