// What the page's key names and touches mean to the game.
#include "web.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace platform::web {

namespace {

// Shorter than this, in CSS pixels, a touch is a tap: a finger put down
// still moves a little.
constexpr double shortestSwipe = 24;

} // namespace

bool arrowForSwipe(double x0, double y0, double x1, double y1, Key& arrow) {
    const double across = x1 - x0;
    const double down = y1 - y0;
    if (std::hypot(across, down) < shortestSwipe || std::fabs(across) == std::fabs(down)) {
        return false;
    }
    if (std::fabs(across) > std::fabs(down)) {
        arrow = across > 0 ? Key::Right : Key::Left;
    } else {
        arrow = down > 0 ? Key::Down : Key::Up;
    }
    return true;
}

bool arrowForKeyName(const char* name, Key& arrow) {
    struct Named {
        const char* name;
        Key key;
    };
    static const Named arrows[] = {
        {"ArrowUp", Key::Up},
        {"ArrowDown", Key::Down},
        {"ArrowLeft", Key::Left},
        {"ArrowRight", Key::Right},
    };
    for (const Named& named : arrows) {
        if (std::strcmp(name, named.name) == 0) {
            arrow = named.key;
            return true;
        }
    }
    return false;
}

bool isModifierName(const char* name) {
    static const char* const modifiers[] = {
        "Shift", "Control", "Alt",      "AltGraph", "Meta",       "OS",     "Super",      "Hyper",
        "Fn",    "FnLock",  "CapsLock", "NumLock",  "ScrollLock", "Symbol", "SymbolLock",
    };
    return std::any_of(std::begin(modifiers), std::end(modifiers),
                       [name](const char* modifier) { return std::strcmp(name, modifier) == 0; });
}

bool isBrowserKeyName(const char* name) {
    if (std::strcmp(name, "Tab") == 0) {
        return true;
    }
    // F1 to F24: an F and one or two digits.
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const size_t length = std::strlen(name);
    return name[0] == 'F' && (length == 2 || length == 3) && digit(name[1]) &&
           (length == 2 || digit(name[2]));
}

} // namespace platform::web
