// The keys in a page: the page's keydown and keyup events, swipes on its
// terminal, and its focus, taken in by the browser's event loop while the
// game sleeps. A browser reports releases, so held keys are true held keys,
// as on the Windows console.
#include "key_state.h"
#include "platform.h"
#include "web.h"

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

// The touch a swipe began with, and where.
bool swiping = false;
long swipeFinger = 0;
double swipeX = 0;
double swipeY = 0;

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

// Only the arrows are kept from the page: every other key keeps its
// browser meaning (Tab, Ctrl-R, F11), and the arrows do not scroll it.
EM_BOOL onKey(int eventType, const EmscriptenKeyboardEvent* event, void* /*data*/) {
    Key arrow;
    const bool isArrow = web::arrowForKeyName(event->key, arrow);
    if (eventType == EMSCRIPTEN_EVENT_KEYDOWN) {
        if (isArrow) {
            noteDown(arrow); // an auto-repeat is no new press
        }
        // An arrow held since the game was won repeats, and is no answer.
        if (prompting && !event->repeat && !web::isModifierName(event->key)) {
            promptAnswered = true;
        }
    } else if (isArrow) {
        noteUp(arrow);
    }
    wakeIfNews();
    return isArrow ? EM_TRUE : EM_FALSE;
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
    web::forgetScreen();
    wakeIfNews();
    return EM_FALSE;
}

// A swipe is a press of its arrow, which counts once, as a tap of the key
// does; a touch that does not move is a tap, which only answers the prompt.
// Taken from the page (true), or it would scroll or zoom it.
EM_BOOL onTouch(int eventType, const EmscriptenTouchEvent* event, void* /*data*/) {
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& touch = event->touches[i];
        if (!touch.isChanged) {
            continue;
        }
        if (eventType == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (!swiping) {
                swiping = true;
                swipeFinger = touch.identifier;
                swipeX = static_cast<double>(touch.clientX);
                swipeY = static_cast<double>(touch.clientY);
            }
        } else if (swiping && touch.identifier == swipeFinger) {
            swiping = false;
            Key arrow;
            if (eventType == EMSCRIPTEN_EVENT_TOUCHEND &&
                web::arrowForSwipe(swipeX, swipeY, static_cast<double>(touch.clientX),
                                   static_cast<double>(touch.clientY), arrow)) {
                notePress(arrow);
            }
            if (eventType == EMSCRIPTEN_EVENT_TOUCHEND && prompting) {
                promptAnswered = true;
            }
        }
    }
    wakeIfNews();
    return EM_TRUE;
}

bool listening = false;

void listen() {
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

} // namespace

void web::startListening() {
    listen();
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
