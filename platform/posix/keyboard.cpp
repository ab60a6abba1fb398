// The keyboard on POSIX systems: bytes read from standard input, decoded
// and taken in as key events (keys.cpp says what each means).
#include "event_queue.h"
#include "platform.h"
#include "posix.h"
#include "terminal_input.h"

#include <cerrno>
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
// An ESC that came with nothing after it is the Escape key once this passes
// with nothing more: a sequence's bytes come together, or close behind.
constexpr int escapeWait = 50; // milliseconds
timespec escapeEnds = {};

// Past answerWait, a terminal that never answers costs the way out
// nothing: its question is too old for an answer still to come.
timespec answerDue = {};

bool answerStillDue() {
    const timespec left = timeUntil(answerDue);
    return left.tv_sec > 0 || left.tv_nsec > 0;
}

// The input has ended for good: reported once, after the keys before it.
// A terminal that has hung up also leaves the next frame undrawable, and
// that is what the game reports (showFrame fails with EIO), so the frame
// loop is asked to draw one.
void endInput() {
    inputEnded = true;
    if (inputIsTerminal) {
        queueEvent(EventKind::Redraw);
    }
    queueEvent(EventKind::InputEnded);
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
// is asked first. One read at a time, of a bounded size: the game takes
// the events it makes before the next, so that neither a flood nor the
// events it makes can hold the game or its memory.
bool posix::takeInput() {
    const timespec now = millisecondsFromNow(0);
    unsigned char bytes[4096];
    notGameMode = false;
    while (!inputEnded && (inputIsTerminal || inputWithin(&now))) {
        const ssize_t count = readKeyboard(bytes, sizeof bytes);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            notGameMode = inputIsTerminal;
            return false;
        }
        if (count < 0 || (count == 0 && !inputIsTerminal)) {
            endInput();
            return false;
        }
        startRead();
        for (ssize_t i = 0; i < count; ++i) {
            takeKey(decodeByte(decoder, bytes[i]));
        }
        if (decoder.state == InputDecoder::State::Escape) {
            escapeEnds = millisecondsFromNow(escapeWait);
        }
        return count > 0;
    }
    return false;
}

// A terminal that is ready to read yet gives nothing has hung up; unless a
// stop came since the wait. Ctrl-Z drops what was typed, and the shell may
// have taken the rest, or have the terminal in its line mode now.
bool posix::takeReadyInput() {
    const bool read = takeInput();
    if (!read && inputIsTerminal && !notGameMode && !inputEnded && !resumePending()) {
        endInput();
    }
    return read || inputEnded || !notGameMode;
}

// Only while an answer is due: a terminal that has answered costs nothing.
// The keys read meanwhile were typed before what the game shows next (the
// prompt, or the user's screen), and none may answer it.
void posix::awaitKeyboardAnswer() {
    while (keyboardAnswerDue() && !inputEnded && answerStillDue() && inputWithin(&answerDue)) {
        takeReadyInput();
        dropQueuedKeys();
    }
}

bool posix::terminalLost() {
    return inputIsTerminal && inputEnded;
}

bool posix::inputHasEnded() {
    return inputEnded;
}

const timespec* posix::loneEscapeEnds() {
    return decoder.state == InputDecoder::State::Escape ? &escapeEnds : nullptr;
}

void posix::takeLoneEscape() {
    decoder = InputDecoder{};
    queueEvent(EventKind::OtherKey);
}

void posix::forgetHeldKeys() {
    decoder = InputDecoder{};
    forgetHeldArrows();
}

// Keys typed during the game are dropped before the prompt shows, so that
// only a key pressed after it ends the wait; the answers the terminal still
// owes come first, so that none of them is taken for a key.
void dropTypedKeys() {
    awaitKeyboardAnswer();
    if (inputIsTerminal) {
        tcflush(input, TCIFLUSH);
    } else {
        // What a file or a pipe holds already, up to a bound.
        constexpr int maxReads = 64;
        for (int reads = 0; reads < maxReads && takeInput(); ++reads) {
            dropQueuedKeys();
        }
    }
    forgetHeldKeys();
    dropQueuedKeys();
}

} // namespace platform
