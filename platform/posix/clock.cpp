// Time on POSIX systems: deadlines on the monotonic clock, which no change
// of the wall clock moves, and the waits until one. Only calls that macOS
// and the BSDs have too.
#include "posix.h"

#include <sys/select.h>

namespace platform::posix {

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
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(input, &ready);
    timeval timeout = {};
    if (deadline != nullptr) {
        const timespec left = timeUntil(*deadline);
        timeout = {left.tv_sec, static_cast<suseconds_t>(left.tv_nsec / 1000)};
    }
    return select(input + 1, &ready, nullptr, nullptr, deadline != nullptr ? &timeout : nullptr) >
           0;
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
