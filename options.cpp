#include "options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const char ajutor[] = "Usage: labirint [--help | --version]\n"
                      "\n"
                      "A maze game for the terminal. Steer \"@\" with the arrow keys and eat the\n"
                      "dots: each is worth 10 points, and at 500 (every dot eaten) you have won.\n"
                      "\n"
                      "Keys:\n"
                      "  arrow keys  choose a direction; \"@\" runs until a wall or another arrow\n"
                      "  Ctrl-C      quit\n"
                      "  Ctrl-Z      suspend (fg resumes)\n"
                      "\n"
                      "After the win, any key ends the program.\n"
                      "\n"
                      "Options:\n"
                      "  -h, --help  print this help and exit\n"
                      "  --version   print the version and exit\n"
                      "\n"
                      "Exit status: 0 after a won game, 1 if the screen or this text cannot be\n"
                      "written, 2 for a wrong command line.\n";

// An answer that cannot be written (a full disk, a closed pipe) is a
// failure, not a success.
int incheieRaspuns() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "labirint: cannot write the answer: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

} // namespace

int citesteOptiuni(int argc, const char* const argv[]) {
    if (argc <= 1) {
        return -1;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(ajutor, stdout);
        return incheieRaspuns();
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("labirint %s\n", LABIRINT_VERSION);
        return incheieRaspuns();
    }
    std::fprintf(stderr, "labirint: unknown argument '%s'\nUsage: labirint [--help | --version]\n",
                 argv[1]);
    return 2;
}
