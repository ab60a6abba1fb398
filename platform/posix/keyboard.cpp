// The keyboard on POSIX systems: bytes read from standard input, decoded
// and taken in as key events (keyboard_modes.cpp says what each means).
#include "key_state.h"
#include "platform.h"
#include "posix.h"
#include "terminal_input.h"

#include <cerrno>

namespace platform {
namespace {

using namespace posix;

bool inputEnded = false;
InputDecoder decoder;

// How long an answer the terminal owes may take: a slow link, or one far
// away, takes this long at worst; a terminal that never answers costs it
// once, at the way out.
constexpr int answerWait = 1000; // milliseconds

} // namespace

// Async-signal-safe. Reads and drops the input up to the terminal's answer
// to the device attributes query, for at most answerWait.
void posix::dropInputUntilAnswer() {
    InputDecoder answer;
    const timespec deadline = millisecondsFromNow(answerWait);
    unsigned char bytes[256];
    while (inputWithin(&deadline)) {
        const ssize_t count = read(input, bytes, sizeof bytes);
        // Ready, yet nothing to read: the terminal has hung up.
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

// A terminal answers at once, since VMIN and VTIME are zero; other input is
// asked first. The number of reads is bounded so that a flood cannot hold
// the game.
Taken posix::takeInput() {
    constexpr int maxReads = 64;
    const timespec now = millisecondsFromNow(0);
    unsigned char bytes[4096];
    Taken taken;
    for (int reads = 0; reads < maxReads && !inputEnded; ++reads) {
        if (!inputIsTerminal && !inputWithin(&now)) {
            break;
        }
        const ssize_t count = read(input, bytes, sizeof bytes);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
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

// A terminal that is ready to read yet gives nothing has hung up.
Taken posix::takeReadyInput() {
    const Taken taken = takeInput();
    if (!taken.bytes && inputIsTerminal) {
        inputEnded = true;
    }
    return taken;
}

// Only while an answer is due: a terminal that has answered costs nothing.
void posix::awaitKeyboardAnswer() {
    const timespec deadline = millisecondsFromNow(answerWait);
    while (keyboardAnswerDue() && !inputEnded && inputWithin(&deadline)) {
        takeReadyInput();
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
