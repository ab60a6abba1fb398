// What one console input record tells the game. A console reports every key
// going down and going up, and an auto-repeat as one more key-down with no
// key-up before it: only what it reported down before tells a repeat from
// a press.
#include "console.h"

#include <algorithm>
#include <iterator>

namespace platform {
namespace {

bool isModifier(WORD code) {
    switch (code) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
        return true;
    default:
        return false;
    }
}

constexpr DWORD ctrlKeys = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;
// With a Ctrl key too it is AltGr on many layouts, typing a character.
constexpr DWORD altKeys = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;

// The arrow a key steers by. A letter steers only as itself: with Ctrl or
// Alt it is a shortcut or another character. Its code is the same whatever
// Shift and Caps Lock make of it.
bool steersAs(const KEY_EVENT_RECORD& key, Arrow& arrow) {
    const bool plain = (key.dwControlKeyState & (ctrlKeys | altKeys)) == 0;
    switch (key.wVirtualKeyCode) {
    case VK_UP:
        arrow = Arrow::Up;
        return true;
    case VK_DOWN:
        arrow = Arrow::Down;
        return true;
    case VK_LEFT:
        arrow = Arrow::Left;
        return true;
    case VK_RIGHT:
        arrow = Arrow::Right;
        return true;
    case 'K':
    case 'W':
        arrow = Arrow::Up;
        return plain;
    case 'J':
    case 'S':
        arrow = Arrow::Down;
        return plain;
    case 'H':
    case 'A':
        arrow = Arrow::Left;
        return plain;
    case 'L':
    case 'D':
        arrow = Arrow::Right;
        return plain;
    default:
        return false;
    }
}

bool isCtrlL(const KEY_EVENT_RECORD& key) {
    return key.wVirtualKeyCode == 'L' && (key.dwControlKeyState & ctrlKeys) != 0 &&
           (key.dwControlKeyState & altKeys) == 0;
}

HeldAs heldAs(Arrow arrow) {
    return static_cast<HeldAs>(static_cast<int>(arrow) + static_cast<int>(HeldAs::UpArrow));
}

bool isArrow(HeldAs key) {
    return key != HeldAs::Nothing && key != HeldAs::OtherKey;
}

Arrow arrowOf(HeldAs key) {
    return static_cast<Arrow>(static_cast<int>(key) - static_cast<int>(HeldAs::UpArrow));
}

// Two keys may steer the same way (Up and K): the arrow is up once the last
// of them is.
bool stillHeld(const HeldKeys& held, HeldAs arrow) {
    return std::any_of(std::begin(held.as), std::end(held.as),
                       [arrow](HeldAs key) { return key == arrow; });
}

bool keyMeaning(const KEY_EVENT_RECORD& key, HeldKeys& held, Event& event) {
    const WORD code = key.wVirtualKeyCode;
    // Code 0 is a character with no key behind it (pasted, or typed through
    // an input method): never held, each one a key of its own.
    const bool tracked = code != 0 && code < sizeof held.as;
    const HeldAs before = tracked ? held.as[code] : HeldAs::Nothing;
    if (!key.bKeyDown) {
        if (!tracked) {
            return false;
        }
        held.as[code] = HeldAs::Nothing;
        if (!isArrow(before) || stillHeld(held, before)) {
            return false;
        }
        event = {EventKind::Released, arrowOf(before)};
        return true;
    }
    // Ctrl goes down before the C of a Ctrl-C, Alt before the Tab of an
    // Alt-Tab: a modifier or a lock alone is no key to the user.
    if (isModifier(code)) {
        return false;
    }
    if (isCtrlL(key)) {
        // Each one asks again, a repeat too.
        if (tracked) {
            held.as[code] = HeldAs::OtherKey;
        }
        event = {EventKind::Redraw, Arrow::Up};
        return true;
    }
    if (before == HeldAs::OtherKey) {
        return false; // a repeat: the same key, no new one
    }
    if (isArrow(before)) {
        event = {EventKind::Repeated, arrowOf(before)};
        return true;
    }
    Arrow arrow = Arrow::Up;
    const bool steers = steersAs(key, arrow);
    if (tracked) {
        held.as[code] = steers ? heldAs(arrow) : HeldAs::OtherKey;
    }
    event = {steers ? EventKind::Pressed : EventKind::OtherKey, arrow};
    return true;
}

} // namespace

bool meaningOf(const INPUT_RECORD& record, HeldKeys& held, Event& event) {
    switch (record.EventType) {
    case KEY_EVENT:
        return keyMeaning(record.Event.KeyEvent, held, event);
    case WINDOW_BUFFER_SIZE_EVENT:
        // A resize may rewrap or scroll what is on screen.
        event = {EventKind::Redraw, Arrow::Up};
        return true;
    case FOCUS_EVENT:
        if (record.Event.FocusEvent.bSetFocus != 0) {
            // Whatever happened to the screen while another window had the
            // focus, the whole frame heals it.
            event = {EventKind::Redraw, Arrow::Up};
            return true;
        }
        // A key released while another window has the focus sends no
        // key-up here: the keys held are forgotten rather than stuck.
        forgetHeldKeys(held);
        event = {EventKind::KeysLost, Arrow::Up};
        return true;
    default:
        // The mouse, and the menu: nothing the game plays by.
        return false;
    }
}

void forgetHeldKeys(HeldKeys& held) {
    std::fill(std::begin(held.as), std::end(held.as), HeldAs::Nothing);
}

} // namespace platform
