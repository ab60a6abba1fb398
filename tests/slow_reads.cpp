// Preloaded into the game (LD_PRELOAD) by the stop-race tests: every read
// of a terminal waits 50 ms before it reads, so that a stop aimed between
// the game's wait and its read lands there. The wait is on the monotonic
// clock, which the game's own sleeps do not use: a test that sees the game
// in it knows the game is inside such a read.
#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

#include <ctime>

// Named as here, not as in glibc's declaration, whose names are reserved.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t read(int descriptor, void* bytes, size_t size) {
    using Read = ssize_t (*)(int, void*, size_t);
    static const Read next = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
    if (isatty(descriptor) == 1) {
        const timespec delay = {0, 50000000};
        clock_nanosleep(CLOCK_MONOTONIC, 0, &delay, nullptr);
    }
    return next(descriptor, bytes, size);
}
