// The keys in a page: the page's keydown and keyup events, swipes on its
// terminal, and its focus, taken in by the browser's event loop while the
// game sleeps. A browser reports releases, so held keys are true held keys,
// as on the Windows console.
#include "key_state.h"
#include "platform.h"
#include "web.h"

#include <cstring>
#include <emscripten.h>
#include <emscripten/html5.h>

namespace platform {
namespace {

// Set while the game waits for a change: the winner of the next poll when
// the wait began, so that only a key that would steer otherwise wakes it.
bool parked = false;
bool parkedHad = false;
Key parkedWinner = Key::Up;
// Set while the won frame waits for the last key.
bool prompting = false;
bool promptAnswered = false;

void wakeIfNews() {
    if (prompting) {
        if (promptAnswered || web::screenForgotten()) {
            web::wakeGame();
        }
        return;
    }
    if (parked && (nextPollDiffers(parkedHad, parkedWinner) || web::screenForgotten())) {
        web::wakeGame();
    }
}

// The key that answered the prompt, until its release: held on, it
// repeats, and the repeats and the release are taken too, or an Enter or a
// Space would go on to press the New game button. Known by its place on the
// keyboard, and by its name, since some keyboards and remote desktops send
// events with no place (an empty code).
char answerCode[EM_HTML5_SHORT_STRING_LEN_BYTES] = "";
char answerName[EM_HTML5_SHORT_STRING_LEN_BYTES] = "";

bool isAnswerKey(const EmscriptenKeyboardEvent* event) {
    const bool sameCode = answerCode[0] != '\0' && std::strcmp(event->code, answerCode) == 0;
    const bool sameName = answerName[0] != '\0' && std::strcmp(event->key, answerName) == 0;
    return sameCode || sameName;
}

// Its release, once the page has lost the keys, may never come: the next
// press of that key is then a new one, for the New game button.
void forgetAnswer() {
    answerCode[0] = '\0';
    answerName[0] = '\0';
}

void rememberAnswer(const EmscriptenKeyboardEvent* event) {
    std::strncpy(answerCode, event->code, sizeof answerCode - 1);
    std::strncpy(answerName, event->key, sizeof answerName - 1);
}

// Only the arrows are kept from the page, and the key that answers the
// prompt: every other key keeps its browser meaning (Tab, Ctrl-R, F5), and
// so do the arrows with Alt, Ctrl or Meta (Alt+Left is Back); the arrows
// taken do not scroll the page. A release is always taken: the arrow may
// have gone down before the modifier.
EM_BOOL onKey(int eventType, const EmscriptenKeyboardEvent* event, void* /*data*/) {
    Key arrow;
    const bool isArrow = web::arrowForKeyName(event->key, arrow);
    // A press of the answer key that is no repeat is a new one: its
    // release went somewhere else.
    if (eventType == EMSCRIPTEN_EVENT_KEYDOWN && !event->repeat && isAnswerKey(event)) {
        forgetAnswer();
    }
    const bool wasAnswer = isAnswerKey(event);
    if (eventType != EMSCRIPTEN_EVENT_KEYDOWN) {
        if (wasAnswer) {
            forgetAnswer();
        }
        if (isArrow) {
            noteUp(arrow);
            wakeIfNews();
        }
        return isArrow || wasAnswer ? EM_TRUE : EM_FALSE;
    }
    if (event->altKey || event->ctrlKey || event->metaKey || web::isBrowserKeyName(event->key)) {
        return EM_FALSE;
    }
    // An arrow held since the game was won repeats, and is no answer.
    const bool answers =
        prompting && !promptAnswered && !event->repeat && !web::isModifierName(event->key);
    if (answers) {
        rememberAnswer(event);
    }
    if (isArrow) {
        noteDown(arrow); // an auto-repeat is no new press
    }
    promptAnswered = promptAnswered || answers;
    wakeIfNews();
    return isArrow || answers || wasAnswer ? EM_TRUE : EM_FALSE;
}

// Another window or tab has the keys: a release there never reaches the
// page, so held keys, and the key that answered the prompt, are forgotten
// rather than stuck.
EM_BOOL onBlur(int /*type*/, const EmscriptenFocusEvent* /*event*/, void* /*data*/) {
    forgetKeys();
    forgetAnswer();
    return EM_FALSE;
}

EM_BOOL onFocus(int /*type*/, const EmscriptenFocusEvent* /*event*/, void* /*data*/) {
    web::forgetScreen();
    wakeIfNews();
    return EM_FALSE;
}

EM_BOOL onVisibility(int /*type*/, const EmscriptenVisibilityChangeEvent* event, void* /*data*/) {
    if (event->hidden) {
        forgetKeys();
        forgetAnswer();
    } else {
        web::forgetScreen();
        wakeIfNews();
    }
    return EM_FALSE;
}

EM_BOOL onResize(int /*type*/, const EmscriptenUiEvent* /*event*/, void* /*data*/) {
    web::fitPage();
    web::noteResize();
    wakeIfNews();
    return EM_FALSE;
}

// The fingers put down while the prompt shows, the only ones whose lift
// answers it: the finger of the swipe that ate the last dot is still down
// when the prompt comes, and its lift was meant for the maze.
constexpr int mostFingers = 10;
long promptFingers[mostFingers];
int promptFingerCount = 0;

void noteFingerAtPrompt(long finger) {
    if (prompting && promptFingerCount < mostFingers) {
        promptFingers[promptFingerCount++] = finger;
    }
}

bool fingerAnswers(long finger) {
    for (int i = 0; i < promptFingerCount; ++i) {
        if (promptFingers[i] == finger) {
            promptFingers[i] = promptFingers[--promptFingerCount];
            return prompting;
        }
    }
    return false;
}

// A swipe is a press of its arrow, which counts once, as a tap of the key
// does; a touch begun once the prompt shows, tap or swipe, answers it as it
// ends. Each finger is a swipe of its own, so one resting on the maze
// blocks none. Taken from the page (true), or it would scroll or zoom it.
EM_BOOL onTouch(int eventType, const EmscriptenTouchEvent* event, void* /*data*/) {
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& touch = event->touches[i];
        if (!touch.isChanged) {
            continue;
        }
        const auto x = static_cast<double>(touch.clientX);
        const auto y = static_cast<double>(touch.clientY);
        if (eventType == EMSCRIPTEN_EVENT_TOUCHSTART) {
            web::fingerDown(touch.identifier, x, y);
            noteFingerAtPrompt(touch.identifier);
            continue;
        }
        Key arrow;
        if (eventType != EMSCRIPTEN_EVENT_TOUCHCANCEL &&
            web::fingerMoved(touch.identifier, x, y, arrow)) {
            notePress(arrow);
        }
        if (eventType != EMSCRIPTEN_EVENT_TOUCHMOVE) {
            web::fingerGone(touch.identifier);
            const bool answers = fingerAnswers(touch.identifier);
            promptAnswered = promptAnswered || (answers && eventType == EMSCRIPTEN_EVENT_TOUCHEND);
        }
    }
    wakeIfNews();
    return EM_TRUE;
}

bool listening = false;

} // namespace

void web::startListening() {
    if (listening) {
        return;
    }
    listening = true;
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    // In the capture phase, before the terminal's own handlers, which stop
    // the keys they know from going any further.
    emscripten_set_keydown_callback(window, nullptr, EM_TRUE, onKey);
    emscripten_set_keyup_callback(window, nullptr, EM_TRUE, onKey);
    emscripten_set_blur_callback(window, nullptr, EM_FALSE, onBlur);
    emscripten_set_focus_callback(window, nullptr, EM_FALSE, onFocus);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    emscripten_set_resize_callback(window, nullptr, EM_FALSE, onResize);
    const char* terminal = "#terminal";
    emscripten_set_touchstart_callback(terminal, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchmove_callback(terminal, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchend_callback(terminal, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchcancel_callback(terminal, nullptr, EM_FALSE, onTouch);
}

bool keyPressed(Key key) {
    return queryKey(key);
}

bool keyWaiting() {
    return pressWaiting();
}

void pause(int milliseconds) {
    emscripten_sleep(static_cast<unsigned>(milliseconds));
}

// Only what would steer the next poll otherwise ends the wait, a release
// included (the arrow that won into a wall let go while another is held),
// or the page's terminal to be drawn anew.
bool waitForChange() {
    parkedHad = nextWinner(parkedWinner);
    parked = true;
    while (!nextPollDiffers(parkedHad, parkedWinner) && !web::screenForgotten()) {
        web::sleepUntilWoken();
    }
    parked = false;
    return true;
}

// Only a key pressed once the prompt shows ends the wait: the terminal
// draws what it is given a moment later, and a key that comes meanwhile was
// meant for the maze, not for a prompt no one has seen yet.
void waitForKey(const char* prompt) {
    web::showPrompt(prompt);
    web::sleepUntilDrawn();
    prompting = true;
    promptAnswered = false;
    promptFingerCount = 0;
    while (!promptAnswered) {
        if (web::screenForgotten()) {
            web::showPrompt(prompt);
        }
        web::sleepUntilWoken();
    }
    prompting = false;
}

} // namespace platform
