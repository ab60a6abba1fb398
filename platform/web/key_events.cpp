// What the page's key events mean: to the game, the events they queue; to
// the page, which keys it keeps from the browser. A browser reports
// releases, so the page knows which steering keys are down, as the Windows
// console does.
#include "event_queue.h"
#include "web.h"

#include <cstring>

namespace platform::web {
namespace {

// The steering keys seen going down and not yet up. An arrow is down while
// any of its keys is: k let go while the Up arrow is held releases nothing.
bool held[steeringKeyCount] = {};

bool arrowHeld(Arrow arrow) {
    for (int key = 0; key < steeringKeyCount; ++key) {
        if (held[key] && arrowOfSteeringKey(key) == arrow) {
            return true;
        }
    }
    return false;
}

// Where the game is: its events matter only until it is over, and at the
// prompt the first key or touch answers it.
enum class Stage { Playing, Prompting, Answered, Over };
Stage stage = Stage::Playing;

// The key that answered the prompt, until its release: held on, it
// repeats, and the repeats and the release are kept from the page too, or
// an Enter or a Space would go on to press the New game button. Known by
// its place on the keyboard, and by its name, since some keyboards and
// remote desktops send events with no place (an empty code).
constexpr size_t longestName = 32;
char answerCode[longestName] = "";
char answerName[longestName] = "";

bool isAnswerKey(const PageKey& event) {
    const bool sameCode = answerCode[0] != '\0' && std::strcmp(event.code, answerCode) == 0;
    const bool sameName = answerName[0] != '\0' && std::strcmp(event.key, answerName) == 0;
    return sameCode || sameName;
}

// Its release, once the page has lost the keys, may never come: the next
// press of that key is then a new one, for the New game button.
void forgetAnswer() {
    answerCode[0] = '\0';
    answerName[0] = '\0';
}

void rememberAnswer(const PageKey& event) {
    std::strncpy(answerCode, event.code, longestName - 1);
    std::strncpy(answerName, event.key, longestName - 1);
    answerCode[longestName - 1] = '\0';
    answerName[longestName - 1] = '\0';
}

// A steering key's release, taken when the page saw it go down (an arrow
// pressed with Ctrl was the browser's, and so is its release).
bool takeRelease(int key) {
    if (key < 0 || !held[key]) {
        return false;
    }
    held[key] = false;
    const Arrow arrow = arrowOfSteeringKey(key);
    if (!arrowHeld(arrow)) {
        reportToGame(EventKind::Released, arrow);
    }
    return true;
}

} // namespace

// Only the steering keys are kept from the page, and the key that answers
// the prompt: every other key keeps its browser meaning (Tab, Ctrl-R, F5),
// and so do the steering keys with Alt, Ctrl or Meta (Alt+Left is Back,
// Ctrl+W closes the tab); the arrows taken do not scroll the page.
bool takeKey(const PageKey& event) {
    const int key = steeringKey(event.key);
    // A press of the answer key that is no repeat is a new one: its
    // release went somewhere else.
    if (event.down && !event.repeat && isAnswerKey(event)) {
        forgetAnswer();
    }
    const bool wasAnswer = isAnswerKey(event);
    if (!event.down) {
        if (wasAnswer) {
            forgetAnswer();
        }
        return takeRelease(key) || wasAnswer;
    }
    if (event.modified || isBrowserKeyName(event.key)) {
        return false;
    }
    bool pressed = false;
    if (key >= 0) {
        // A key pressed again while down, without a release between, lost
        // nothing: it is held on.
        pressed = !event.repeat && !held[key];
        held[key] = true;
        reportToGame(pressed ? EventKind::Pressed : EventKind::Repeated, arrowOfSteeringKey(key));
    } else if (!event.repeat && !isModifierName(event.key)) {
        pressed = true;
        reportToGame(EventKind::OtherKey);
    }
    const bool answers = pressed && stage == Stage::Prompting;
    if (answers) {
        rememberAnswer(event);
        stage = Stage::Answered;
    }
    return key >= 0 || answers || wasAnswer;
}

void reportToGame(EventKind kind, Arrow arrow) {
    if (stage != Stage::Over) {
        queueEvent(kind, arrow);
    }
}

// Another window or tab has the keys: a release there never reaches the
// page, so held keys, and the key that answered the prompt, are forgotten
// rather than stuck.
void keysLost() {
    for (bool& down : held) {
        down = false;
    }
    forgetAnswer();
    reportToGame(EventKind::KeysLost);
}

void gameBegun() {
    stage = Stage::Playing;
}

void awaitAnswer() {
    if (stage == Stage::Playing) {
        stage = Stage::Prompting;
    }
}

bool answerAwaited() {
    return stage == Stage::Prompting;
}

void answerByTouch() {
    if (stage == Stage::Prompting) {
        reportToGame(EventKind::OtherKey);
        stage = Stage::Answered;
    }
}

void gameOver() {
    stage = Stage::Over;
}

} // namespace platform::web
