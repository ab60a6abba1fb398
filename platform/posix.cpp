// The platform on POSIX systems: a terminal driven with termios and escape
// sequences, arrow keys decoded from standard input, and signal handlers
// that always give the terminal back.
#include "key_state.h"
#include "platform.h"
#include "terminal_input.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int input = STDIN_FILENO;
constexpr int output = STDOUT_FILENO;

const char hideCursor[] = "\x1b[?25l";
const char showCursor[] = "\x1b[?25h";
// Terminals that know synchronized output show the frame only once it is
// complete; the others ignore the two marks.
const char frameStart[] = "\x1b[?2026h\x1b[H\x1b[2J";
const char frameEnd[] = "\x1b[?2026l";

bool inputIsTerminal = false;
bool outputIsTerminal = false;
bool inputEnded = false;
InputDecoder decoder;

// Shared with the signal handlers.
termios original;
volatile sig_atomic_t terminalTaken = 0;
volatile sig_atomic_t cursorHidden = 0;
volatile sig_atomic_t sizeChanged = 1;

// The keyboard enhancement protocol: asked for at the start; where the
// terminal has it, key releases are reported while the game runs, so the
// state of every arrow key is known as it is on a console.
const char askKeyboard[] = "\x1b[?u\x1b[c"; // the device attributes answer ends it
const char pushReleases[] = "\x1b[>2u";
const char popReleases[] = "\x1b[<u";
bool keyboardAsked = false; // no answer to the device attributes yet
volatile sig_atomic_t keyboardSupported = 0;
volatile sig_atomic_t keyboardPushed = 0;
int screenColumns = 0; // 0: unknown
int screenLines = 0;

const int leavingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                              SIGBUS, SIGFPE,  SIGILL, SIGABRT, SIGTRAP};

// Async-signal-safe.
bool writeAll(const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t written = write(output, bytes, count);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd ready = {output, POLLOUT, 0};
                poll(&ready, 1, -1);
                continue;
            }
            return false;
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

// Async-signal-safe.
void pushReleaseReports() {
    writeAll(pushReleases, sizeof pushReleases - 1);
    keyboardPushed = 1;
}

// Async-signal-safe: also run when a signal takes the terminal back.
void takeTerminal() {
    if (inputIsTerminal && tcgetattr(input, &original) == 0) {
        // Keys arrive as typed and unechoed; Ctrl-C and Ctrl-Z keep working.
        // A read returns at once with whatever is waiting.
        termios game = original;
        game.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        game.c_cc[VMIN] = 0;
        game.c_cc[VTIME] = 0;
        if (tcsetattr(input, TCSANOW, &game) == 0) {
            terminalTaken = 1;
        }
    }
    if (outputIsTerminal) {
        writeAll(hideCursor, sizeof hideCursor - 1);
        cursorHidden = 1;
    }
    if (keyboardSupported && terminalTaken) {
        pushReleaseReports();
    }
}

// Async-signal-safe. Keys typed during the game are discarded, so that none
// of them reach the shell afterwards.
void giveBackTerminal() {
    if (keyboardPushed) {
        writeAll(popReleases, sizeof popReleases - 1);
        keyboardPushed = 0;
    }
    if (terminalTaken) {
        tcsetattr(input, TCSAFLUSH, &original);
        terminalTaken = 0;
    }
    if (cursorHidden) {
        writeAll(showCursor, sizeof showCursor - 1);
        cursorHidden = 0;
    }
}

sigset_t handledSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : leavingSignals) {
        sigaddset(&set, signal);
    }
    sigaddset(&set, SIGTSTP);
    return set;
}

// No handler runs inside another, so the terminal is given back or taken
// by one at a time.
void setHandler(int signal, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_mask = handledSignals();
    sigaction(signal, &action, nullptr);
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
    setHandler(SIGTSTP, suspend);
    takeTerminal();
    errno = savedErrno;
}

void noteResize(int /*signal*/) {
    sizeChanged = 1;
}

void takeKey(const Input& event) {
    switch (event.kind) {
    case InputKind::Press:
    case InputKind::Repeat:
        if (keyboardPushed) {
            noteDown(event.key);
        } else {
            notePress(event.key);
        }
        break;
    case InputKind::Release:
        noteUp(event.key);
        break;
    case InputKind::KeyboardFlags:
        if (keyboardAsked && !keyboardPushed) {
            keyboardSupported = 1;
            pushReleaseReports();
        }
        break;
    case InputKind::DeviceAttributes:
        keyboardAsked = false;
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
    case InputKind::None:
        break;
    }
}

timespec millisecondsFromNow(int milliseconds) {
    timespec when;
    clock_gettime(CLOCK_MONOTONIC, &when);
    when.tv_sec += milliseconds / 1000;
    when.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (when.tv_nsec >= 1000000000L) {
        when.tv_sec += 1;
        when.tv_nsec -= 1000000000L;
    }
    return when;
}

int millisecondsUntil(const timespec& when) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long left = (when.tv_sec - now.tv_sec) * 1000L + (when.tv_nsec - now.tv_nsec) / 1000000L;
    return left > 0 ? static_cast<int>(left) : 0;
}

bool inputWaiting() {
    pollfd ready = {input, POLLIN, 0};
    return poll(&ready, 1, 0) > 0;
}

// Reads what is waiting on standard input, without blocking. A terminal
// answers at once, since VMIN and VTIME are zero; other input is asked
// first. The number of reads is bounded so that a flood cannot hold the game.
void takeInput() {
    constexpr int maxReads = 64;
    unsigned char bytes[4096];
    for (int reads = 0; reads < maxReads && !inputEnded; ++reads) {
        if (!inputIsTerminal && !inputWaiting()) {
            return;
        }
        const ssize_t count = read(input, bytes, sizeof bytes);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        }
        if (count < 0 || (count == 0 && !inputIsTerminal)) {
            inputEnded = true;
            return;
        }
        for (ssize_t i = 0; i < count; ++i) {
            takeKey(decodeByte(decoder, bytes[i]));
        }
        if (static_cast<size_t>(count) < sizeof bytes) {
            return;
        }
    }
}

// Waits a moment for the answer to the keyboard query, if it has not come,
// so that it is not left for the shell, nor taken for a key.
void awaitKeyboardAnswer() {
    // A terminal answers at once or never.
    const timespec deadline = millisecondsFromNow(100);
    while (keyboardAsked) {
        const int left = millisecondsUntil(deadline);
        pollfd ready = {input, POLLIN, 0};
        if (left == 0 || poll(&ready, 1, left) <= 0) {
            return;
        }
        takeInput();
    }
}

// Does the input hold a key press? Releases, auto-repeats and answers to
// queries do not count; a plain byte or any other complete sequence does.
bool pressedAKey(const unsigned char* bytes, ssize_t count) {
    bool pressed = false;
    for (ssize_t i = 0; i < count; ++i) {
        const Input event = decodeByte(decoder, bytes[i]);
        takeKey(event);
        pressed = pressed || event.kind == InputKind::Press ||
                  (event.kind == InputKind::None && decoder.state == InputDecoder::State::Ground);
    }
    return pressed;
}

// Drops the keys typed so far: those queued in the terminal or waiting on
// other input, and those already taken in.
void forgetTypedKeys() {
    if (inputIsTerminal) {
        tcflush(input, TCIFLUSH);
    } else {
        takeInput();
    }
    decoder = InputDecoder{};
    forgetKeys();
}

} // namespace

void begin() {
    inputIsTerminal = isatty(input) == 1;
    outputIsTerminal = isatty(output) == 1;
    // A closed output shows up as a failed write, which the game reports.
    std::signal(SIGPIPE, SIG_IGN);
    for (const int signal : leavingSignals) {
        setHandler(signal, leaveOnSignal);
    }
    setHandler(SIGTSTP, suspend);
    setHandler(SIGWINCH, noteResize);
    takeTerminal();
    if (terminalTaken && outputIsTerminal) {
        keyboardAsked = writeAll(askKeyboard, sizeof askKeyboard - 1);
    }
}

void end() {
    const sigset_t handled = handledSignals();
    sigset_t previous;
    awaitKeyboardAnswer();
    sigprocmask(SIG_BLOCK, &handled, &previous);
    giveBackTerminal();
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

bool screenHolds(int columns, int lines) {
    if (!outputIsTerminal) {
        return true;
    }
    if (sizeChanged) {
        sizeChanged = 0;
        winsize size = {};
        if (ioctl(output, TIOCGWINSZ, &size) == 0) {
            screenColumns = size.ws_col;
            screenLines = size.ws_row;
        }
    }
    // A terminal that reports no size (0 by 0) is taken to be large enough.
    return screenColumns == 0 || screenLines == 0 ||
           (screenColumns >= columns && screenLines >= lines);
}

void keepLastFrame() {}

bool showFrame(const std::string& frame) {
    static std::string bytes;
    bytes.clear();
    if (outputIsTerminal) {
        bytes.append(frameStart);
    }
    bytes.append(frame);
    if (outputIsTerminal) {
        bytes.append(frameEnd);
    }
    return writeAll(bytes.data(), bytes.size());
}

bool keyPressed(Key key) {
    return queryKey(key);
}

void pause(int milliseconds) {
    const timespec wake = millisecondsFromNow(milliseconds);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
    }
    takeInput();
}

void waitForKey(const char* prompt) {
    // Keys typed during the game are dropped before the prompt shows, so
    // that only a key pressed after it ends the wait.
    awaitKeyboardAnswer();
    forgetTypedKeys();
    writeAll(prompt, std::strlen(prompt));
    while (!inputEnded) {
        // A lone Escape is the Escape key once nothing follows it.
        const bool escapePending = decoder.state == InputDecoder::State::Escape;
        pollfd ready = {input, POLLIN, 0};
        const int waiting = poll(&ready, 1, escapePending ? 50 : -1);
        if (waiting == 0) {
            break;
        }
        if (waiting < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        unsigned char bytes[256];
        const ssize_t count = read(input, bytes, sizeof bytes);
        if ((count < 0 && errno != EINTR && errno != EAGAIN) || (count == 0 && !inputIsTerminal) ||
            (count <= 0 && (ready.revents & (POLLHUP | POLLERR)))) {
            break;
        }
        if (pressedAKey(bytes, count)) {
            break;
        }
    }
    writeAll("\n", 1);
}

} // namespace platform
