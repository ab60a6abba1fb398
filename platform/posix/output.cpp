// The game's writes to its output. A terminal stopped by its user (Ctrl-S,
// where it keeps IXON) holds every write, however short, until Ctrl-Q.
// The game clears IXON on the terminal it reads, but one it only draws on
// (`labirint > /dev/pts/3`) keeps it: there the way out, typed in the
// other terminal, must not wait for a Ctrl-Q that may never come. Its
// writes go out non-blocking, and are given up on after a while.
#include "posix.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/select.h>

namespace platform::posix {
namespace {

constexpr int stoppedOutputWait = 1000; // milliseconds
constexpr long retryPause = 10000000L;  // nanoseconds
volatile sig_atomic_t bounded = 0;
int flagsBefore = -1;
timespec givenUpAt = {};

bool timeIsUp() {
    const timespec left = timeUntil(givenUpAt);
    return left.tv_sec == 0 && left.tv_nsec == 0;
}

// Async-signal-safe. An output that takes nothing: wait until it does, or,
// bounded, a moment at a time until the time is up (a stopped terminal
// says it is ready to take what it then holds).
bool outputTakesMore() {
    if (bounded) {
        if (timeIsUp()) {
            return false;
        }
        const timespec pause = {0, retryPause};
        nanosleep(&pause, nullptr);
        return true;
    }
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(output, &ready);
    select(output + 1, nullptr, &ready, nullptr, nullptr);
    return true;
}

} // namespace

bool writeAll(const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t written = write(output, bytes, count);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && outputTakesMore()) {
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

void boundWritesToAnotherTerminal() {
    if (!outputIsTerminal || oneTerminal) {
        return;
    }
    flagsBefore = fcntl(output, F_GETFL);
    if (flagsBefore < 0) {
        return;
    }
    givenUpAt = millisecondsFromNow(stoppedOutputWait);
    bounded = 1;
    fcntl(output, F_SETFL, flagsBefore | O_NONBLOCK);
}

void unboundWrites() {
    if (bounded) {
        bounded = 0;
        fcntl(output, F_SETFL, flagsBefore);
    }
}

} // namespace platform::posix
