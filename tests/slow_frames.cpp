// Preloaded into the game (LD_PRELOAD) by the stop-race tests: every write
// of a frame to a terminal waits 50 ms before it writes, so that a stop can
// be aimed between the game's look at whether it was continued and its
// write. The wait is on the monotonic clock, which the game's own waits do
// not use: a test that sees the game in it knows the game is there.
#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <string_view>

// Named as here, not as in glibc's declaration, whose names are reserved.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t write(int descriptor, const void* bytes, size_t size) {
    using Write = ssize_t (*)(int, const void*, size_t);
    static const auto next = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    const std::string_view written(static_cast<const char*>(bytes), size);
    if (written.find("\x1b[?2026h") != std::string_view::npos && isatty(descriptor) == 1) {
        const timespec delay = {0, 50000000};
        clock_nanosleep(CLOCK_MONOTONIC, 0, &delay, nullptr);
    }
    return next(descriptor, bytes, size);
}
