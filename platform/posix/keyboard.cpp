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
// The last read found the terminal in a mode not the game's, with no whole
// line to give: a stop came between the wait and the read, and the shell
// has the terminal in its line mode until the game takes it again.
bool notGameMode = false;
InputDecoder decoder;

// Past answerWait, a terminal that never answers costs the way out
// nothing: its question is too old for an answer still to come.
timespec answerDue = {};

bool answerStillDue() {
    const timespec left = timeUntil(answerDue);
    return left.tv_sec > 0 || left.tv_nsec > 0;
}

} // namespace

void posix::noteQuestionSent() {
    answerDue = millisecondsFromNow(answerWait);
}

// Async-signal-safe. Reads the input up to the terminal's answer to the
// device attributes query, while it is still due: the answers before it
// are taken in, keys and reports dropped.
void posix::dropInputUntilAnswer() {
    InputDecoder answer;
    unsigned char bytes[256];
    while (answerStillDue() && inputWithin(&answerDue)) {
        const ssize_t count = readKeyboard(bytes, sizeof bytes);
        // Ready, yet nothing to read: the terminal has hung up. Or the input
        // is in the shell's line mode (a stop since the wait): not the
        // game's to drop any more.
        if (count == 0 || (count < 0 && errno != EINTR)) {
            return;
        }
        for (ssize_t i = 0; i < count; ++i) {
            const Input event = decodeByte(answer, bytes[i]);
            takeAnswer(event);
            if (event.kind == InputKind::DeviceAttributes) {
                return;
            }
        }
    }
}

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
    while (keyboardAnswerDue() && !inputEnded && answerStillDue() && inputWithin(&answerDue)) {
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
