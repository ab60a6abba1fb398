// The keyboard on POSIX systems: bytes read from standard input and decoded
// into arrow keys, and the handshake of the keyboard enhancement protocol.
//
// An ordinary terminal reports presses only, so every arrow counts as a
// tap. Where the terminal confirms it reports releases too, the game knows
// which arrows are down, as on a console; losing the focus then releases
// them all, since a release in another window is never reported.
#include "key_state.h"
#include "platform.h"
#include "posix.h"
#include "terminal_input.h"

#include <cerrno>
#include <csignal>
#include <termios.h>

namespace platform {
namespace {

using namespace posix;

bool inputEnded = false;
// The last read found the terminal in a mode not the game's, with no whole
// line to give: a stop came between the wait and the read, and the shell
// has the terminal in its line mode until the game takes it again.
bool notGameMode = false;
InputDecoder decoder;

// How far the handshake has come. The first question goes with a device
// attributes query, which every terminal answers: an answer to that alone
// means there is no protocol. After pushing "report event types" the game
// asks again, and trusts releases only if the terminal says it took them.
enum Protocol : int { Unknown, Asked, Checking, Confirmed, Refused, Absent };
volatile sig_atomic_t protocol = Unknown;
volatile sig_atomic_t releasesPushed = 0;
volatile sig_atomic_t focusReported = 0;

const char askProtocol[] = "\x1b[?u\x1b[c";
const char pushReleases[] = "\x1b[>2u";
const char askFlags[] = "\x1b[?u";
const char focusOn[] = "\x1b[?1004h";
const char focusOff[] = "\x1b[?1004l";
const char popReleases[] = "\x1b[<u";
// Popped with a question after it: its answer marks the end of what the
// terminal sent while the mode was still on.
const char popAndAsk[] = "\x1b[<u\x1b[?1004l\x1b[c";
constexpr int reportsEventTypes = 2;

void pushReleaseReports() {
    releasesPushed = 1;
    writeAll(pushReleases, sizeof pushReleases - 1);
}

void takeKey(const Input& event) {
    switch (event.kind) {
    case InputKind::Press:
    case InputKind::Repeat:
        if (protocol == Confirmed) {
            noteDown(event.key);
        } else {
            notePress(event.key);
        }
        break;
    case InputKind::Release:
        noteUp(event.key);
        break;
    case InputKind::KeyboardFlags:
        if (protocol == Asked) {
            protocol = Checking;
            pushReleaseReports();
            writeAll(askFlags, sizeof askFlags - 1);
        } else if (protocol == Checking) {
            protocol = (event.flags & reportsEventTypes) != 0 ? Confirmed : Refused;
        }
        break;
    case InputKind::DeviceAttributes:
        if (protocol == Asked) {
            protocol = Absent;
        }
        break;
    case InputKind::FocusLost:
        for (const Key key : {Key::Up, Key::Down, Key::Left, Key::Right}) {
            noteUp(key);
        }
        break;
    case InputKind::Interrupt:
        raise(SIGINT);
        break;
    case InputKind::Quit:
        raise(SIGQUIT);
        break;
    case InputKind::Suspend:
        raise(SIGTSTP);
        break;
    case InputKind::FocusGained: // whatever happened meanwhile, the whole frame heals it
    case InputKind::Redraw:
        forgetScreen();
        break;
    case InputKind::None:
        break;
    }
}

// How long an answer the terminal owes may take: a slow link, or one far
// away, takes this long at worst; a terminal that never answers costs it
// once, at the way out.
constexpr int answerWait = 1000; // milliseconds

// Async-signal-safe. Reads and drops the input up to the terminal's answer
// to the device attributes query, for at most answerWait.
void dropInputUntilAnswer() {
    InputDecoder answer;
    const timespec deadline = millisecondsFromNow(answerWait);
    unsigned char bytes[256];
    while (inputWithin(&deadline)) {
        const ssize_t count = readKeyboard(bytes, sizeof bytes);
        // Ready, yet nothing to read: the terminal has hung up. Or the input
        // is in the shell's line mode (a stop since the wait): not the
        // game's to drop any more.
        if (count == 0 || (count < 0 && errno != EINTR)) {
            return;
        }
        for (ssize_t i = 0; i < count; ++i) {
            if (decodeByte(answer, bytes[i]).kind == InputKind::DeviceAttributes) {
                return;
            }
        }
    }
}

} // namespace

// A terminal answers at once, in any mode (see readKeyboard); other input
// is asked first. The number of reads is bounded so that a flood cannot
// hold the game.
Taken posix::takeInput() {
    constexpr int maxReads = 64;
    const timespec now = millisecondsFromNow(0);
    unsigned char bytes[4096];
    Taken taken;
    notGameMode = false;
    for (int reads = 0; reads < maxReads && !inputEnded; ++reads) {
        if (!inputIsTerminal && !inputWithin(&now)) {
            break;
        }
        const ssize_t count = readKeyboard(bytes, sizeof bytes);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            notGameMode = inputIsTerminal;
            break;
        }
        if (count < 0 || (count == 0 && !inputIsTerminal)) {
            inputEnded = true;
            break;
        }
        taken.bytes = taken.bytes || count > 0;
        for (ssize_t i = 0; i < count; ++i) {
            const Input event = decodeByte(decoder, bytes[i]);
            takeKey(event);
            // A plain byte is a key too; releases, repeats and answers are not.
            taken.pressed =
                taken.pressed || event.kind == InputKind::Press ||
                (event.kind == InputKind::None && decoder.state == InputDecoder::State::Ground);
        }
        if (static_cast<size_t>(count) < sizeof bytes) {
            break;
        }
    }
    return taken;
}

// A terminal that is ready to read yet gives nothing has hung up; unless a
// stop came since the wait. Ctrl-Z drops what was typed, and the shell may
// have taken the rest, or have the terminal in its line mode now.
Taken posix::takeReadyInput() {
    const Taken taken = takeInput();
    if (!taken.bytes && inputIsTerminal && !notGameMode && !resumePending()) {
        inputEnded = true;
    }
    return taken;
}

// Only while an answer is due: a terminal that has answered costs nothing.
void posix::awaitKeyboardAnswer() {
    const timespec deadline = millisecondsFromNow(answerWait);
    while ((protocol == Asked || protocol == Checking) && !inputEnded && inputWithin(&deadline)) {
        takeReadyInput();
    }
}

void posix::keyboardModesOn() {
    if (!inputIsTerminal || !outputIsTerminal) {
        return;
    }
    focusReported = 1;
    writeAll(focusOn, sizeof focusOn - 1);
    if (protocol == Unknown) {
        protocol = Asked;
        writeAll(askProtocol, sizeof askProtocol - 1);
    } else if ((protocol == Checking || protocol == Confirmed) && !releasesPushed) {
        pushReleaseReports();
    }
}

void posix::keyboardModesOff(bool drain) {
    if (drain && protocol == Asked) {
        // The first question's answers are still on their way: let none of
        // them reach the shell.
        protocol = Absent;
        dropInputUntilAnswer();
    }
    if (releasesPushed) {
        releasesPushed = 0;
        if (drain) {
            // The release of the key that ends the game, Ctrl-C's "c", may be
            // on its way: let none of it reach the shell.
            focusReported = 0;
            writeAll(popAndAsk, sizeof popAndAsk - 1);
            dropInputUntilAnswer();
        } else {
            writeAll(popReleases, sizeof popReleases - 1);
        }
    }
    if (focusReported) {
        writeAll(focusOff, sizeof focusOff - 1);
        focusReported = 0;
    }
}

bool posix::terminalLost() {
    return inputIsTerminal && inputEnded;
}

bool posix::inputHasEnded() {
    return inputEnded;
}

bool posix::escapePending() {
    return decoder.state == InputDecoder::State::Escape;
}

void posix::forgetHeldKeys() {
    decoder = InputDecoder{};
    forgetKeys();
}

bool keyPressed(Key key) {
    return queryKey(key);
}

} // namespace platform
