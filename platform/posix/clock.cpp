// Time on POSIX systems: deadlines on the monotonic clock, which no change
// of the wall clock moves, and the waits until one. A wait also ends when a
// signal handler calls wake(): it writes to a pipe the wait watches, so a
// signal that lands just before the wait begins is not lost. Only calls
// that macOS and the BSDs have too.
#include "posix.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/select.h>

namespace platform::posix {
namespace {

int wakeReader = -1;
int wakeWriter = -1;

void setFlags(int descriptor) {
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK);
    fcntl(descriptor, F_SETFD, FD_CLOEXEC);
}

// Waits until `deadline` (without end if null) for `watched`, if any, or a
// wake: true when `watched` is ready. The wakes so far are used up.
bool readyWithin(int watched, const timespec* deadline) {
    fd_set ready;
    FD_ZERO(&ready);
    if (watched >= 0) {
        FD_SET(watched, &ready);
    }
    if (wakeReader >= 0) {
        FD_SET(wakeReader, &ready);
    }
    timeval timeout = {};
    if (deadline != nullptr) {
        const timespec left = timeUntil(*deadline);
        timeout = {left.tv_sec, static_cast<suseconds_t>(left.tv_nsec / 1000)};
    }
    const int highest = watched > wakeReader ? watched : wakeReader;
    if (select(highest + 1, &ready, nullptr, nullptr, deadline != nullptr ? &timeout : nullptr) <=
        0) {
        return false;
    }
    if (wakeReader >= 0 && FD_ISSET(wakeReader, &ready)) {
        char wakes[64];
        while (read(wakeReader, wakes, sizeof wakes) > 0) {
        }
    }
    return watched >= 0 && FD_ISSET(watched, &ready);
}

} // namespace

void openWakePipe() {
    int ends[2];
    if (wakeReader >= 0 || pipe(ends) != 0) {
        return;
    }
    setFlags(ends[0]);
    setFlags(ends[1]);
    wakeReader = ends[0];
    wakeWriter = ends[1];
}

void wake() {
    if (wakeWriter >= 0) {
        const int savedErrno = errno;
        const char byte = 0;
        // A full pipe already holds a wake.
        const ssize_t written = write(wakeWriter, &byte, 1);
        (void)written;
        errno = savedErrno;
    }
}

void waitForWake(const timespec* deadline) {
    readyWithin(-1, deadline);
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

// What is left until `deadline`, never less than nothing.
timespec timeUntil(const timespec& deadline) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    timespec left = {deadline.tv_sec - now.tv_sec, deadline.tv_nsec - now.tv_nsec};
    if (left.tv_nsec < 0) {
        left.tv_sec -= 1;
        left.tv_nsec += 1000000000L;
    }
    return left.tv_sec < 0 ? timespec{0, 0} : left;
}

// select() rather than poll(), which some systems do not support on
// terminals.
bool inputWithin(const timespec* deadline) {
    return readyWithin(input, deadline);
}

void sleepUntil(const timespec& deadline) {
    // Interrupted by a signal, it sleeps on for what is left.
    for (timespec left = timeUntil(deadline); left.tv_sec > 0 || left.tv_nsec > 0;
         left = timeUntil(deadline)) {
        if (nanosleep(&left, nullptr) == 0) {
            return;
        }
    }
}

} // namespace platform::posix
