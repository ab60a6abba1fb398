// Preloaded into the game (LD_PRELOAD) by the stop-race tests: the terminal
// cannot be opened by its name, as when it belongs to another user (after
// `su`), so the game reads its standard input itself.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

// Named as here, not as in glibc's declaration, whose names are reserved.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int open(const char* path, int flags, ...) {
    using Open = int (*)(const char*, int, ...);
    static const Open next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open"));
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0) {
        va_list rest;
        va_start(rest, flags);
        // clang 14's analyzer does not see va_start above.
        // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized)
        mode = va_arg(rest, mode_t);
        va_end(rest);
    }
    if (std::strncmp(path, "/dev/pts/", 9) == 0) {
        errno = EACCES;
        return -1;
    }
    return next(path, flags, mode);
}
