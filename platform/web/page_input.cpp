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

// Where each finger on the maze went down, and whether its swipe has
// steered yet. A finger beyond the last slot is not followed.
struct Finger {
    bool down;
    bool steered;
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

} // namespace

void fingerDown(long identifier, double x, double y) {
    Finger* free = std::find_if(std::begin(fingers), std::end(fingers),
                                [](const Finger& f) { return !f.down; });
    if (free != std::end(fingers)) {
        *free = {true, false, identifier, x, y};
    }
}

// A turn into a side passage one cell wide must come while "@" passes it:
// the swipe steers the moment it is long enough, not when the finger lifts,
// and only once, however far the finger goes on.
bool fingerMoved(long identifier, double x, double y, Arrow& arrow) {
    Finger* finger = findFinger(identifier);
    if (finger == nullptr || finger->steered || !arrowForSwipe(finger->x, finger->y, x, y, arrow)) {
        return false;
    }
    finger->steered = true;
    return true;
}

void fingerGone(long identifier) {
    Finger* finger = findFinger(identifier);
    if (finger != nullptr) {
        finger->down = false;
    }
}

bool arrowForSwipe(double x0, double y0, double x1, double y1, Arrow& arrow) {
    const double across = x1 - x0;
    const double down = y1 - y0;
    if (std::hypot(across, down) < shortestSwipe || std::fabs(across) == std::fabs(down)) {
        return false;
    }
    if (std::fabs(across) > std::fabs(down)) {
        arrow = across > 0 ? Arrow::Right : Arrow::Left;
    } else {
        arrow = down > 0 ? Arrow::Down : Arrow::Up;
    }
    return true;
}

namespace {

struct Steering {
    const char* name;
    Arrow arrow;
};

// The arrow keys, then the letters of the players used to them: vi's h j k
// l and the w a s d of games, each the same key to the page with Shift or
// Caps Lock.
const Steering steeringKeys[] = {
    {"ArrowUp", Arrow::Up},       {"ArrowDown", Arrow::Down}, {"ArrowLeft", Arrow::Left},
    {"ArrowRight", Arrow::Right}, {"k", Arrow::Up},           {"j", Arrow::Down},
    {"h", Arrow::Left},           {"l", Arrow::Right},        {"w", Arrow::Up},
    {"s", Arrow::Down},           {"a", Arrow::Left},         {"d", Arrow::Right},
};
static_assert(std::size(steeringKeys) == steeringKeyCount);

bool sameSteeringName(const char* name, const char* steering) {
    if (name[0] != '\0' && name[1] == '\0' && name[0] >= 'A' && name[0] <= 'Z') {
        return name[0] - 'A' + 'a' == steering[0] && steering[1] == '\0';
    }
    return std::strcmp(name, steering) == 0;
}

} // namespace

int steeringKey(const char* name) {
    for (int key = 0; key < steeringKeyCount; ++key) {
        if (sameSteeringName(name, steeringKeys[key].name)) {
            return key;
        }
    }
    return -1;
}

Arrow arrowOfSteeringKey(int key) {
    return steeringKeys[key].arrow;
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
