// The terminal on POSIX systems: its modes while the game holds it, and
// every way out and back. Each way out (the game's end, a signal that ends
// it, Ctrl-Z) gives the terminal back as it was; a game continued after any
// stop takes it again, but only once it is in the terminal's foreground:
// a game in the background never touches the terminal.
#include "platform.h"
#include "posix.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <sys/select.h>
#include <termios.h>

namespace platform {
namespace posix {

bool inputIsTerminal = false;
bool outputIsTerminal = false;

bool writeAll(const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t written = write(output, bytes, count);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                fd_set ready;
                FD_ZERO(&ready);
                FD_SET(output, &ready);
                select(output + 1, nullptr, &ready, nullptr, nullptr);
                continue;
            }
            return false;
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

bool writeAll(const std::string& bytes) {
    return writeAll(bytes.data(), bytes.size());
}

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

const int leavingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                              SIGBUS, SIGFPE,  SIGILL, SIGABRT, SIGTRAP};

int terminal() {
    return inputIsTerminal ? input : outputIsTerminal ? output : -1;
}

// Async-signal-safe. A terminal that is no controlling terminal of ours
// has no job control, and is the game's as long as it runs.
bool inForeground() {
    const pid_t owner = tcgetpgrp(terminal());
    return owner < 0 || owner == getpgrp();
}

// Async-signal-safe. Stopped by a signal no handler sees and continued in
// the background, the game finds the terminal in the shell's hands, and its
// settings the shell's own; but its screen and modes are still on, and the
// shell would run on the game's screen with no cursor. Only they are undone,
// with SIGTTOU held off so that the writes cannot stop the game again.
void leaveFromTheBackground() {
    sigset_t ttou;
    sigset_t previous;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &previous);
    keyboardModesOff(false);
    hideGameScreen();
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// Async-signal-safe. Keys typed during the game are discarded, so that none
// of them reach the shell afterwards.
void giveBackTerminal() {
    if (!held) {
        return;
    }
    held = 0;
    if (!inForeground()) {
        leaveFromTheBackground();
        return;
    }
    keyboardModesOff(true);
    hideGameScreen();
    while (originalKnown && tcsetattr(input, TCSAFLUSH, &original) != 0 && errno == EINTR) {
    }
}

void takeTerminal() {
    if (terminal() < 0 || !inForeground()) {
        return;
    }
    held = 1;
    if (inputIsTerminal) {
        if (!originalKnown) {
            originalKnown = tcgetattr(input, &original) == 0;
        }
        // Keys arrive as typed and unechoed; Ctrl-C and Ctrl-Z keep working,
        // Ctrl-S does not freeze the game. A read returns at once with
        // whatever is waiting.
        termios game = original;
        game.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        game.c_iflag &= ~static_cast<tcflag_t>(IXON);
        game.c_cc[VMIN] = 0;
        game.c_cc[VTIME] = 0;
        tcsetattr(input, TCSANOW, &game);
    }
    if (outputIsTerminal) {
        showGameScreen();
    }
    keyboardModesOn();
}

sigset_t handledSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : leavingSignals) {
        sigaddset(&set, signal);
    }
    sigaddset(&set, SIGTSTP);
    sigaddset(&set, SIGCONT);
    sigaddset(&set, SIGWINCH);
    return set;
}

// No handler runs inside another, so the terminal is given back by one at
// a time.
void setHandler(int signal, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_mask = handledSignals();
    sigaction(signal, &action, nullptr);
}

// A signal that whoever started the game chose to ignore (nohup, a
// background job of a shell without job control) stays ignored.
void catchUnlessIgnored(int signal, void (*handler)(int)) {
    struct sigaction current = {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
        return;
    }
    setHandler(signal, handler);
}

void leaveOnSignal(int signal) {
    giveBackTerminal();
    // Die of the same signal once this handler returns, so that whoever
    // started the game learns the real cause.
    setHandler(signal, SIG_DFL);
    raise(signal);
}

void suspend(int /*signal*/) {
    const int savedErrno = errno;
    giveBackTerminal();
    setHandler(SIGTSTP, SIG_DFL);
    raise(SIGTSTP); // pending until unblocked below
    // cppcheck-suppress unreachableCode
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr); // stopped here until continued
    // The terminal is taken again outside the handler, and only from the
    // foreground: continued in the background, the game must stay killable.
    setHandler(SIGTSTP, suspend);
    resumed = 1;
    wake();
    errno = savedErrno;
}

// Also after a stop that no handler sees (SIGSTOP): whoever continues the
// game may have changed the terminal in between.
void noteContinued(int /*signal*/) {
    resumed = 1;
    wake();
}

void noteResizeSignal(int /*signal*/) {
    noteResize();
    wake();
}

// Waits while the game is in the background, until a SIGCONT (as `fg` sends
// it) wakes it to look again.
void waitForForeground() {
    while (terminal() >= 0 && !inForeground()) {
        waitForWake();
    }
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
    if (held && !inForeground()) {
        held = 0;
        leaveFromTheBackground();
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);

    waitForForeground();
    sigprocmask(SIG_BLOCK, &handled, &previous);
    takeTerminal();
    noteResize();
    forgetScreen();
    forgetHeldKeys();
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return true;
}

void begin() {
    inputIsTerminal = isatty(input) == 1;
    outputIsTerminal = isatty(output) == 1;
    // A closed output shows up as a failed write, which the game reports.
    std::signal(SIGPIPE, SIG_IGN);
    openWakePipe();
    for (const int signal : leavingSignals) {
        catchUnlessIgnored(signal, leaveOnSignal);
    }
    catchUnlessIgnored(SIGTSTP, suspend);
    setHandler(SIGCONT, noteContinued);
    setHandler(SIGWINCH, noteResizeSignal);
    // Started in the background, the game takes the terminal, and learns
    // how it was, only once brought to the foreground.
    resumed = 1;
    comeBackIfResumed();
}

void end() {
    awaitKeyboardAnswer();
    const sigset_t handled = handledSignals();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &handled, &previous);
    giveBackTerminal();
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

} // namespace platform
