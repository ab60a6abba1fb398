// What the game was started with, seen to before it opens or sends anything:
// its standard streams, and whether its terminal can draw in place at all.
#include "frame_update.h"
#include "posix.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform::posix {

// A closed standard stream (`labirint <&-`) leaves its number free, and the
// next descriptor opened, the wake pipe's, would take it: the game would
// read its own wakes as keys, or draw into the pipe. Each closed one is
// opened on /dev/null instead, so that it is no stream: an input at its end,
// as with `< /dev/null`; an output open for reading only, so that every
// frame fails as on a closed pipe and the game says it cannot draw; an
// error output where messages go nowhere.
void fillClosedStandardStreams() {
    const int modes[] = {O_RDONLY, O_RDONLY, O_WRONLY};
    for (int stream = 0; stream < 3; ++stream) {
        if (fcntl(stream, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // The lowest number free: this one, unless something is amiss.
        const int opened = open("/dev/null", modes[stream]);
        if (opened >= 0 && opened != stream) {
            dup2(opened, stream);
            close(opened);
        }
    }
}

// A terminal that says it cannot move the cursor (TERM=dumb: Emacs' shell
// buffer, say) shows a frame in place only as a heap of escape sequences,
// and there the arrows move the buffer's own cursor and never reach the
// game; a terminal that says nothing of its kind may be one. Plain frames
// one under the other would show a maze nobody can steer, so the game says
// so and ends, before it sends the terminal anything.
void refuseDumbTerminal() {
    const char* const kind = std::getenv("TERM");
    const char* why = nullptr;
    if (kind == nullptr || *kind == '\0') {
        why = "TERM is not set; set it to the terminal's type";
    } else if (std::strcmp(kind, "dumb") == 0) {
        why = "TERM is dumb; run it in a terminal emulator";
    } else {
        return;
    }
    // One line, within the 80 columns of the narrowest terminal.
    std::fprintf(stderr, "labirint: cannot draw the maze: %s\n", why);
    std::exit(1);
}

bool colourAllowed() {
    return colourWanted(std::getenv("NO_COLOR"), std::getenv("TERM"));
}

// Opened by different names (/dev/tty and /dev/pts/3), or on descriptors
// of their own, one terminal is still one device.
bool sameTerminal(int one, int other) {
    struct stat first = {};
    struct stat second = {};
    return fstat(one, &first) == 0 && fstat(other, &second) == 0 && S_ISCHR(first.st_mode) &&
           first.st_rdev == second.st_rdev;
}

} // namespace platform::posix
