// The page's events, taken in by the browser's event loop while the game
// sleeps: keys, swipes on the terminal, the focus, the page hidden or
// resized. Each becomes events queued for the game, and wakes it; the
// game's wait for them is here too.
#include "event_queue.h"
#include "platform.h"
#include "web.h"

#include <cmath>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

namespace platform {
namespace {

EM_BOOL onKey(int eventType, const EmscriptenKeyboardEvent* event, void* /*data*/) {
    const web::PageKey key = {
        eventType == EMSCRIPTEN_EVENT_KEYDOWN,
        event->key,
        event->code,
        event->repeat != 0,
        event->altKey != 0 || event->ctrlKey != 0 || event->metaKey != 0,
    };
    const bool kept = web::takeKey(key);
    web::wakeGame();
    return kept ? EM_TRUE : EM_FALSE;
}

EM_BOOL onBlur(int /*type*/, const EmscriptenFocusEvent* /*event*/, void* /*data*/) {
    web::keysLost();
    web::wakeGame();
    return EM_FALSE;
}

// Back, the page may show anything the browser left there.
EM_BOOL onFocus(int /*type*/, const EmscriptenFocusEvent* /*event*/, void* /*data*/) {
    web::forgetScreen();
    web::reportToGame(EventKind::Redraw);
    web::wakeGame();
    return EM_FALSE;
}

EM_BOOL onVisibility(int /*type*/, const EmscriptenVisibilityChangeEvent* event, void* /*data*/) {
    if (event->hidden) {
        web::keysLost();
    } else {
        web::forgetScreen();
        web::reportToGame(EventKind::Redraw);
    }
    web::wakeGame();
    return EM_FALSE;
}

EM_BOOL onResize(int /*type*/, const EmscriptenUiEvent* /*event*/, void* /*data*/) {
    web::fitPage();
    web::noteResize();
    web::reportToGame(EventKind::Redraw);
    web::wakeGame();
    return EM_FALSE;
}

// The fingers put down while the prompt shows, the only ones whose lift
// answers it: the finger of the swipe that ate the last dot is still down
// when the prompt comes, and its lift was meant for the maze.
constexpr int mostFingers = 10;
long promptFingers[mostFingers];
int promptFingerCount = 0;

void noteFingerAtPrompt(long finger) {
    if (web::answerAwaited() && promptFingerCount < mostFingers) {
        promptFingers[promptFingerCount++] = finger;
    }
}

bool isPromptFinger(long finger) {
    for (int i = 0; i < promptFingerCount; ++i) {
        if (promptFingers[i] == finger) {
            promptFingers[i] = promptFingers[--promptFingerCount];
            return true;
        }
    }
    return false;
}

// A swipe is a tap of its arrow, which counts once; a touch begun once the
// prompt shows, tap or swipe, answers it as it ends, and steers nothing on
// the way. Each finger is a swipe of its own, so one resting on the maze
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
        Arrow arrow = Arrow::Up;
        if (eventType != EMSCRIPTEN_EVENT_TOUCHCANCEL &&
            web::fingerMoved(touch.identifier, x, y, arrow) && !web::answerAwaited()) {
            web::reportToGame(EventKind::Tapped, arrow);
        }
        if (eventType != EMSCRIPTEN_EVENT_TOUCHMOVE) {
            web::fingerGone(touch.identifier);
            if (isPromptFinger(touch.identifier) && eventType == EMSCRIPTEN_EVENT_TOUCHEND) {
                web::answerByTouch();
            }
        }
    }
    web::wakeGame();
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

// The terminal draws what it is given a moment later: a key or a touch
// that came meanwhile was meant for the maze, not for a prompt no one had
// seen yet.
void web::promptDrawn() {
    dropQueuedKeys();
    promptFingerCount = 0;
    web::awaitAnswer();
}

// The page's events come only while the game sleeps, so the queue is
// looked at before each sleep and after each wake. On the way to a sleep:
// called only directly, as page.cpp says why.
Event nextEvent(int milliseconds) {
    Event event;
    if (takeQueuedEvent(event)) {
        return event;
    }
    const double deadline = emscripten_get_now() + milliseconds;
    for (;;) {
        int left = -1;
        if (milliseconds >= 0) {
            left = static_cast<int>(std::ceil(deadline - emscripten_get_now()));
            if (left <= 0) {
                return Event{EventKind::TimeUp};
            }
        }
        web::sleepUntilWoken(left);
        if (takeQueuedEvent(event)) {
            return event;
        }
    }
}

void dropTypedKeys() {
    dropQueuedKeys();
}

} // namespace platform
