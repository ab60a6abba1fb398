// The signals the game answers on POSIX systems. Every signal whose default
// action ends the process gives the terminal back first and then ends the
// game by that same signal, so whoever started it learns the real cause;
// Ctrl-Z gives it back before the stop, once a frame on its way out is
// written; a continue, a resize and the end of a stop only note what
// happened and wake the event wait, which acts on it.
#include "posix.h"

#include <cerrno>
#include <csignal>

namespace platform::posix {
namespace {

// Each signal whose default action ends the process, as this system defines
// them, but SIGKILL, which no handler sees, and SIGPIPE, ignored so that a
// closed output shows up as a failed write, which the game reports. The
// real-time signals, where there are any, are added to these.
const int endingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1,
    SIGSEGV,   SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGIO
    SIGIO,
#endif
#if defined(SIGPOLL) && (!defined(SIGIO) || SIGPOLL != SIGIO)
    SIGPOLL,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

sigset_t endingSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : endingSignals) {
        sigaddset(&set, signal);
    }
#ifdef SIGRTMIN
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        sigaddset(&set, signal);
    }
#endif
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
    keepWonFrame();
    endBySignal(signal);
}

void suspend(int /*signal*/) {
    // A frame on its way out goes out on the game's screen first: the
    // frame's writer stops the game once it is written.
    if (stopAfterFrame()) {
        return;
    }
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
    noteResumed();
    errno = savedErrno;
}

// Also after a stop that no handler sees (SIGSTOP): whoever continues the
// game may have changed the terminal in between.
void noteContinued(int /*signal*/) {
    noteResumed();
}

void noteResizeSignal(int /*signal*/) {
    noteResize();
    wake();
}

} // namespace

sigset_t handledSignals() {
    sigset_t set = endingSignalSet();
    sigaddset(&set, SIGTSTP);
    sigaddset(&set, SIGCONT);
    sigaddset(&set, SIGWINCH);
    return set;
}

void catchSignals() {
    std::signal(SIGPIPE, SIG_IGN);
    const sigset_t ending = endingSignalSet();
    for (int signal = 1; signal < NSIG; ++signal) {
        if (sigismember(&ending, signal) == 1) {
            catchUnlessIgnored(signal, leaveOnSignal);
        }
    }
    catchUnlessIgnored(SIGTSTP, suspend);
    setHandler(SIGCONT, noteContinued);
    setHandler(SIGWINCH, noteResizeSignal);
}

void endBySignal(int signal) {
    // The signal is blocked while its handler runs: it strikes once the
    // handler returns, or at once when unblocked here.
    setHandler(signal, SIG_DFL);
    raise(signal);
    // cppcheck-suppress unreachableCode
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

} // namespace platform::posix
