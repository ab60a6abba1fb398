// Prints one line, then only sleeps 50 ms at a time, as the game does each
// frame: the least CPU a frame can cost on this machine, since every wake-up
// from a timed sleep has a price of its own.
#include <ctime>
#include <unistd.h>

int main() {
    const char line[] = "Scor: 0\n";
    if (write(STDOUT_FILENO, line, sizeof line - 1) != sizeof line - 1) {
        return 1;
    }
    timespec wake;
    clock_gettime(CLOCK_MONOTONIC, &wake);
    for (;;) {
        wake.tv_nsec += 50000000L;
        if (wake.tv_nsec >= 1000000000L) {
            wake.tv_sec += 1;
            wake.tv_nsec -= 1000000000L;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
    }
}
