/*
 * Decides from the command line whether the program answers and ends or goes on to the game. Usage
 * errors go to stderr, and a requested text goes to stdout, where incheieRaspuns turns the outcome
 * of the writing into status 0 or 1. main calls citesteOptiuni before platform::begin() and exits
 * with any result of 0 or more, so only a negative one starts the game.
 */
#include "options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const char folosire[] = "Usage: labirint [--help | --version]\n";

// Its first line repeats folosire, and the points and exit statuses are plain text here: a change
// to either has to be made in both places.
const char ajutor[] = "Usage: labirint [--help | --version]\n"
                      "\n"
                      "A maze game for the terminal. Steer \"@\" with the arrow keys and eat the\n"
                      "dots: each is worth 10 points, and at 500 (every dot eaten) you have won.\n"
                      "\n"
                      "Keys:\n"
                      "  arrow keys  choose a direction; \"@\" runs until a wall or another arrow\n"
                      "  h j k l     left, down, up, right, as the arrows (capitals too)\n"
                      "  w a s d     up, left, down, right, as the arrows (capitals too)\n"
                      "  Ctrl-C      quit\n"
                      "  Ctrl-Z      suspend (fg resumes)\n"
                      "\n"
                      "After the win, any key ends the program.\n"
                      "\n"
                      "Options:\n"
                      "  -h, --help  print this help and exit\n"
                      "  --version   print the version and exit\n"
                      "\n"
                      "Exit status:\n"
                      "  0  a won game, or this text or the version written\n"
                      "  1  the screen or this text cannot be written; TERM is dumb or not set;\n"
                      "     or the input has ended or is closed and \"@\" stands still\n"
                      "  2  a wrong command line\n";

// An answer that cannot be written (a full disk, a closed pipe) is a
// failure, not a success.
int incheieRaspuns() {
    // stdout may be buffered, so a write error can surface only at the flush; ferror also catches
    // one from an earlier write.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "labirint: cannot write the answer: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

} // namespace

int citesteOptiuni(int argc, const char* const argv[]) {
    // Also covers an argc of 0, so argv[1] below is a real word.
    if (argc <= 1) {
        return -1;
    }
    const bool ajutorCerut = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
    const bool versiuneCeruta = std::strcmp(argv[1], "--version") == 0;
    // Checked before the count: "labirint foo --help" complains of foo.
    if (!ajutorCerut && !versiuneCeruta) {
        std::fprintf(stderr, "labirint: unknown argument '%s'\n%s", argv[1], folosire);
        return 2;
    }
    // An option that answers takes no word after it: the word refused is
    // that one, not the option the user typed right.
    if (argc > 2) {
        std::fprintf(stderr, "labirint: unexpected argument '%s' after '%s'\n%s", argv[2], argv[1],
                     folosire);
        return 2;
    }
    if (ajutorCerut) {
        std::fputs(ajutor, stdout);
    } else {
        std::printf("labirint %s\n", LABIRINT_VERSION);
    }
    return incheieRaspuns();
}
