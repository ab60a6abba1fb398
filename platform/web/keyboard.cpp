// The keys in a page: the page's keydown and keyup events, swipes on its
// terminal, and its focus, taken in by the browser's event loop while the
// game sleeps. A browser reports releases, so held keys are true held keys,
// as on the Windows console.
#include "key_state.h"
#include "platform.h"
#include "web.h"

#include <algorithm>
#include <cstring>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <iterator>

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

// Where each finger on the maze went down. A finger beyond the last slot
// is not followed.
struct Finger {
    bool down;
    long identifier;
    double x;
    double y;
};
Finger fingers[10] = {};

Finger* findFinger(long identifier) {
    Finger* found =
        std::find_if(std::begin(fingers), std::end(fingers), [identifier](const Finger& f) {
            return f.down && f.identifier == identifier;
        });
    return found == std::end(fingers) ? nullptr : found;
}

void fingerDown(long identifier, double x, double y) {
    Finger* free = std::find_if(std::begin(fingers), std::end(fingers),
                                [](const Finger& f) { return !f.down; });
    if (free != std::end(fingers)) {
        *free = {true, identifier, x, y};
    }
}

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

// The key that answered the prompt, by its place on the keyboard, until
// its release: held on, it repeats, and the repeats and the release are
// taken too, or an Enter or a Space would go on to press the New game
// button the page focuses meanwhile.
char answerKey[EM_HTML5_SHORT_STRING_LEN_BYTES] = "";

bool isAnswerKey(const EmscriptenKeyboardEvent* event) {
    return answerKey[0] != '\0' && std::strcmp(event->code, answerKey) == 0;
}

// Only the arrows are kept from the page, and the key that answers the
// prompt: every other key keeps its browser meaning (Tab, Ctrl-R, F5), and
// so do the arrows with Alt, Ctrl or Meta (Alt+Left is Back); the arrows
// taken do not scroll the page. A release is always taken: the arrow may
// have gone down before the modifier.
EM_BOOL onKey(int eventType, const EmscriptenKeyboardEvent* event, void* /*data*/) {
    Key arrow;
    const bool isArrow = web::arrowForKeyName(event->key, arrow);
    const bool wasAnswer = isAnswerKey(event);
    if (eventType != EMSCRIPTEN_EVENT_KEYDOWN) {
        if (wasAnswer) {
            answerKey[0] = '\0';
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
        std::strncpy(answerKey, event->code, sizeof answerKey - 1);
    }
    if (isArrow) {
        noteDown(arrow); // an auto-repeat is no new press
    }
    promptAnswered = promptAnswered || answers;
    wakeIfNews();
    return isArrow || answers || wasAnswer ? EM_TRUE : EM_FALSE;
}

// Another window or tab has the keys: a release there never reaches the
// page, so held keys are forgotten rather than stuck.
EM_BOOL onBlur(int /*type*/, const EmscriptenFocusEvent* /*event*/, void* /*data*/) {
    forgetKeys();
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

// A swipe is a press of its arrow, which counts once, as a tap of the key
// does; a touch that does not move is a tap, which only answers the prompt.
// Each finger is a swipe of its own, so one resting on the maze blocks none.
// Taken from the page (true), or it would scroll or zoom it.
EM_BOOL onTouch(int eventType, const EmscriptenTouchEvent* event, void* /*data*/) {
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& touch = event->touches[i];
        if (!touch.isChanged) {
            continue;
        }
        const double x = static_cast<double>(touch.clientX);
        const double y = static_cast<double>(touch.clientY);
        if (eventType == EMSCRIPTEN_EVENT_TOUCHSTART) {
            fingerDown(touch.identifier, x, y);
            continue;
        }
        Finger* finger = findFinger(touch.identifier);
        if (finger == nullptr) {
            continue;
        }
        finger->down = false;
        if (eventType == EMSCRIPTEN_EVENT_TOUCHEND) {
            Key arrow;
            if (web::arrowForSwipe(finger->x, finger->y, x, y, arrow)) {
                notePress(arrow);
            }
            promptAnswered = promptAnswered || prompting;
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

// The keys typed during the game were all taken in while it slept: only
// one pressed from now on ends the wait.
void waitForKey(const char* prompt) {
    prompting = true;
    promptAnswered = false;
    web::showPrompt(prompt);
    while (!promptAnswered) {
        web::sleepUntilWoken();
        if (!promptAnswered && web::screenForgotten()) {
            web::showPrompt(prompt);
        }
    }
    prompting = false;
}

} // namespace platform
