// The terminal settings the game plays in, made from those it found: every
// one the game relies on is set, whatever the program before left (one that
// crashed may leave the terminal raw, `stty olcuc` upper-cases output), and
// the rest are kept, so that giving back what was found undoes all of it.
#include "posix.h"

#include <termios.h>

namespace platform::posix {
namespace {

// The keys that signal, where the settings found have none: without them
// nothing but a kill from elsewhere would end the game.
void giveSignalKeys(termios& settings) {
    const struct {
        int slot;
        cc_t key;
    } keys[] = {{VINTR, 0x03}, {VQUIT, 0x1c}, {VSUSP, 0x1a}};
    for (const auto& key : keys) {
        if (settings.c_cc[key.slot] == _POSIX_VDISABLE) {
            settings.c_cc[key.slot] = key.key;
        }
    }
}

// The case conversions of terminals that had upper case alone (Linux has
// them; macOS and the BSDs do not). Output upper-cased turns every escape
// the game writes into another one (CSI ?1049h, its own screen, into
// CSI ?1049H, which deletes lines of the user's); input lower-cased turns
// the arrows' final letters into other keys, and XCASE rewrites both.
void clearCaseConversion(termios& settings) {
#ifdef OLCUC
    settings.c_oflag &= ~static_cast<tcflag_t>(OLCUC);
#endif
#ifdef IUCLC
    settings.c_iflag &= ~static_cast<tcflag_t>(IUCLC);
#endif
#ifdef XCASE
    settings.c_lflag &= ~static_cast<tcflag_t>(XCASE);
#endif
    (void)settings;
}

} // namespace

bool rewritesEscapes(const termios& settings) {
#ifdef OLCUC
    return (settings.c_oflag & OPOST) != 0 && (settings.c_oflag & OLCUC) != 0;
#else
    (void)settings;
    return false;
#endif
}

termios keepingEscapes(const termios& settings) {
    termios kept = settings;
#ifdef OLCUC
    kept.c_oflag &= ~static_cast<tcflag_t>(OLCUC);
#endif
    return kept;
}

// Keys arrive as typed and unechoed; Ctrl-C, Ctrl-\ and Ctrl-Z signal;
// Ctrl-S does not freeze the game; a read returns at once with whatever is
// waiting. Output processing turns each line end into CR LF: the frames
// stay the plain lines that a file or the Windows console gets, and this
// one setting covers every line end the game writes.
termios gameSettings(const termios& found) {
    termios game = found;
    game.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // NOFLSH: Ctrl-C must not throw away what is queued, or an answer the
    // terminal already sent would be lost and waited for.
    game.c_lflag |= ISIG | NOFLSH;
    game.c_iflag &= ~static_cast<tcflag_t>(IXON);
    game.c_oflag |= OPOST | ONLCR;
    clearCaseConversion(game);
    giveSignalKeys(game);
    game.c_cc[VMIN] = 0;
    game.c_cc[VTIME] = 0;
    return game;
}

} // namespace platform::posix
