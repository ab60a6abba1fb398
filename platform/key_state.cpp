#include "key_state.h"

namespace platform {
namespace {

constexpr int keyCount = 4;
bool down[keyCount] = {};
bool pressedSinceQuery[keyCount] = {};

int slot(Key key) {
    return static_cast<int>(key);
}

} // namespace

void notePress(Key key) {
    pressedSinceQuery[slot(key)] = true;
}

// Only the step from up to down is a press: an auto-repeat of a held key
// is not, or its release would leave a press behind to steer again.
void noteDown(Key key) {
    pressedSinceQuery[slot(key)] = pressedSinceQuery[slot(key)] || !down[slot(key)];
    down[slot(key)] = true;
}

void noteUp(Key key) {
    down[slot(key)] = false;
}

bool queryKey(Key key) {
    const bool pressed = down[slot(key)] || pressedSinceQuery[slot(key)];
    pressedSinceQuery[slot(key)] = false;
    return pressed;
}

bool isDown(Key key) {
    return down[slot(key)];
}

bool pressWaiting() {
    for (int i = 0; i < keyCount; ++i) {
        if (pressedSinceQuery[i]) {
            return true;
        }
        if (down[i]) {
            return false;
        }
    }
    return false;
}

bool nextWinner(Key& key) {
    for (int i = 0; i < keyCount; ++i) {
        if (down[i] || pressedSinceQuery[i]) {
            key = static_cast<Key>(i);
            return true;
        }
    }
    return false;
}

bool nextPollDiffers(bool had, Key winner) {
    Key now = Key::Up;
    return pressWaiting() || (nextWinner(now) && (!had || now != winner));
}

void forgetKeys() {
    for (int i = 0; i < keyCount; ++i) {
        down[i] = false;
        pressedSinceQuery[i] = false;
    }
}

} // namespace platform
