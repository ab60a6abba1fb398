// The descriptor the keyboard is read through: one that never blocks.
//
// The game reads the terminal only after a wait said keys are waiting, and
// in the game's own mode (VMIN and VTIME zero) a read returns at once. But a
// stop can land between the wait and the read: Ctrl-Z, after which the game
// gives the terminal back in its line mode, or a SIGSTOP, after which the
// shell puts it back in that mode itself. Continued by `fg`, the game would
// go on into the read, and a read in line mode waits for a whole line, with
// the user's screen showing, until Enter. So the read must not block in any
// mode: where there is no whole line, it fails with EAGAIN instead.
//
// O_NONBLOCK cannot go on standard input: its open file description is the
// shell's too, so the shell's own reads would fail while the game runs, and
// after it too if the game dies before it can clear the flag (SIGKILL).
// Blocking the signals around a check of the mode and the read would not do
// either: nothing holds off SIGSTOP. Opened again by its name, the terminal
// gets a file description of the game's own, whose O_NONBLOCK nobody else
// sees; this works alike on Linux, macOS and the BSDs. Where it cannot be
// opened again (after `su`, the terminal belongs to another user and is not
// readable by this one), standard input is read only while the terminal is
// in the game's mode, checked with every signal the game answers held off
// until the read is over, so that Ctrl-Z cannot come between; only a SIGSTOP
// still can, there.
#include "posix.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>

namespace platform::posix {
namespace {

int reader = input;

} // namespace

void openKeyboardReader() {
    const char* const name = inputIsTerminal ? ttyname(input) : nullptr;
    if (name == nullptr || reader != input) {
        return;
    }
    const int opened = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat named = {};
    struct stat standard = {};
    // The name must still be the same terminal's.
    if (opened >= 0 && fstat(opened, &named) == 0 && fstat(input, &standard) == 0 &&
        named.st_rdev == standard.st_rdev) {
        reader = opened;
    } else if (opened >= 0) {
        close(opened);
    }
}

ssize_t readKeyboard(unsigned char* bytes, size_t size) {
    if (reader != input || !inputIsTerminal) {
        return read(reader, bytes, size);
    }
    const sigset_t handled = handledSignals();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &handled, &previous);
    termios mode = {};
    ssize_t count = -1;
    errno = EAGAIN;
    if (tcgetattr(input, &mode) == 0 && (mode.c_lflag & ICANON) == 0 && mode.c_cc[VMIN] == 0 &&
        mode.c_cc[VTIME] == 0) {
        count = read(input, bytes, size);
    }
    const int readError = errno;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    errno = readError;
    return count;
}

} // namespace platform::posix
