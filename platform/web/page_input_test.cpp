/*
 * Checks what swipes, moving fingers and key names mean to the page's input, mostly by tables
 * whose rows pair an input with the expected answer. A row's name is printed when its check fails,
 * so a broken case is found without a debugger. The swipe and key checks depend on their arguments
 * alone, but the finger calls remember each finger between calls, so that test's steps must run in
 * their order and it lifts its fingers at the end.
 */
#include "web.h"

#include <gtest/gtest.h>

namespace {

using platform::Arrow;

struct Swipe {
    const char* name;
    // Start and end points, not offsets. From (0, 0) to (40, 39) is one pixel more across than
    // down, so Right; (50, 50) is a tie and no swipe. The shortest move that must count is 24
    // pixels.
    double x0, y0, x1, y1;
    bool isSwipe;
    // Compared only where isSwipe is true; in the other rows Up merely fills the field.
    Arrow arrow;
};

// Screen coordinates grow rightwards and downwards.
const Swipe swipes[] = {
    {"right", 100, 100, 180, 110, true, Arrow::Right},
    {"left", 100, 100, 20, 90, true, Arrow::Left},
    {"down", 100, 100, 110, 160, true, Arrow::Down},
    {"up", 100, 100, 95, 30, true, Arrow::Up},
    {"mostly across beats a little down", 0, 0, 40, 39, true, Arrow::Right},
    {"just long enough", 0, 0, 0, -24, true, Arrow::Up},
    {"a tap that moved a little", 100, 100, 110, 105, false, Arrow::Up},
    {"as much down as across", 0, 0, 50, 50, false, Arrow::Up},
};

TEST(Swipe, MeansTheArrowOfItsLongerAxis) {
    for (const Swipe& swipe : swipes) {
        Arrow arrow = Arrow::Up;
        const bool isSwipe =
            platform::web::arrowForSwipe(swipe.x0, swipe.y0, swipe.x1, swipe.y1, arrow);
        EXPECT_EQ(isSwipe, swipe.isSwipe) << swipe.name;
        if (swipe.isSwipe) {
            EXPECT_EQ(arrow, swipe.arrow) << swipe.name;
        }
    }
}

// One call of fingerMoved and its expected answer. The rows build on each other and cannot be
// reordered.
struct FingerStep {
    const char* name;
    long finger;
    // Where the finger is now, not how far it moved: (105, 130) is 5 across and 30 down from (100,
    // 100), hence Down.
    double x, y;
    // Whether this very step returns true. The third step is 60 pixels left of the start, yet
    // false, because finger 1 has already steered in this swipe.
    bool steers;
    Arrow arrow;
};

// Two fingers down at (100, 100) and (300, 300), then moved in turn.
const FingerStep fingerSteps[] = {
    {"a little: not yet a swipe", 1, 110, 110, false, Arrow::Up},
    {"far enough down: steers", 1, 105, 130, true, Arrow::Down},
    {"on, the other way: the same swipe", 1, 40, 130, false, Arrow::Up},
    {"the other finger is a swipe of its own", 2, 340, 300, true, Arrow::Right},
    {"and also steers only once", 2, 340, 200, false, Arrow::Up},
};

TEST(Swipe, SteersOnceAsSoonAsItIsLongEnough) {
    platform::web::fingerDown(1, 100, 100);
    // Down before finger 1 steers, so that the fourth step shows one finger's spent swipe does not
    // use up the other's.
    platform::web::fingerDown(2, 300, 300);
    for (const FingerStep& step : fingerSteps) {
        Arrow arrow = Arrow::Up;
        EXPECT_EQ(platform::web::fingerMoved(step.finger, step.x, step.y, arrow), step.steers)
            << step.name;
        if (step.steers) {
            EXPECT_EQ(arrow, step.arrow) << step.name;
        }
    }
    // Lifted and put down again, a finger swipes anew.
    platform::web::fingerGone(1);
    Arrow arrow = Arrow::Up;
    // Far beyond any swipe's length, so only the missing start can make this false.
    EXPECT_FALSE(platform::web::fingerMoved(1, 0, 500, arrow)) << "a finger lifted";
    platform::web::fingerDown(1, 100, 100);
    // 40 pixels up from the new start; true only if lifting the finger also cleared the mark that
    // it had steered.
    EXPECT_TRUE(platform::web::fingerMoved(1, 100, 60, arrow));
    EXPECT_EQ(arrow, Arrow::Up);
    platform::web::fingerGone(1);
    platform::web::fingerGone(2);
}

struct KeyName {
    const char* name;
    bool steers;
    Arrow arrow;
    const char* sameKeyAs; // the name of the same steering key, or null
};

// The twelve rows that steer and have a null sameKeyAs match steeringKeyCount: distinct numbers
// from 0 to 11 leave none unused. A small letter stands before its capital.
const KeyName keyNames[] = {
    {"ArrowUp", true, Arrow::Up, nullptr},
    {"ArrowDown", true, Arrow::Down, nullptr},
    {"ArrowLeft", true, Arrow::Left, nullptr},
    {"ArrowRight", true, Arrow::Right, nullptr},
    {"k", true, Arrow::Up, nullptr},
    {"j", true, Arrow::Down, nullptr},
    {"h", true, Arrow::Left, nullptr},
    {"l", true, Arrow::Right, nullptr},
    {"w", true, Arrow::Up, nullptr},
    {"s", true, Arrow::Down, nullptr},
    {"a", true, Arrow::Left, nullptr},
    {"d", true, Arrow::Right, nullptr},
    // With Shift or Caps Lock: the same key, whose release may come with
    // the small letter once Shift is let go.
    {"K", true, Arrow::Up, "k"},
    {"J", true, Arrow::Down, "j"},
    {"H", true, Arrow::Left, "h"},
    {"L", true, Arrow::Right, "l"},
    {"W", true, Arrow::Up, "w"},
    {"S", true, Arrow::Down, "s"},
    {"A", true, Arrow::Left, "a"},
    {"D", true, Arrow::Right, "d"},
    {"Arrow", false, Arrow::Up, nullptr},
    {"ArrowUpX", false, Arrow::Up, nullptr},
    {"arrowup", false, Arrow::Up, nullptr},
    {"Up", false, Arrow::Up, nullptr},
    {"kk", false, Arrow::Up, nullptr},
    {"Home", false, Arrow::Up, nullptr},
    {"Shift", false, Arrow::Up, nullptr},
    {"e", false, Arrow::Up, nullptr},
    {"q", false, Arrow::Up, nullptr},
    {"x", false, Arrow::Up, nullptr},
    {"[", false, Arrow::Up, nullptr},
    {"Enter", false, Arrow::Up, nullptr},
    {" ", false, Arrow::Up, nullptr},
    {"", false, Arrow::Up, nullptr},
};

TEST(KeyNames, TheArrowsAndTheirLettersSteer) {
    bool numberTaken[platform::web::steeringKeyCount] = {};
    for (const KeyName& named : keyNames) {
        const int key = platform::web::steeringKey(named.name);
        EXPECT_EQ(key >= 0, named.steers) << '"' << named.name << '"';
        // A key of -1 must not reach the array below, and a name that should not steer has no
        // arrow to compare.
        if (key < 0 || !named.steers) {
            continue;
        }
        // An ASSERT, which leaves the test at once, since the key is used as an index into
        // numberTaken next.
        ASSERT_LT(key, platform::web::steeringKeyCount) << named.name;
        EXPECT_EQ(platform::web::arrowOfSteeringKey(key), named.arrow) << named.name;
        if (named.sameKeyAs != nullptr) {
            EXPECT_EQ(key, platform::web::steeringKey(named.sameKeyAs)) << named.name;
        } else {
            // Each key of its own: k let go must not release the Up arrow.
            EXPECT_FALSE(numberTaken[key]) << named.name;
            numberTaken[key] = true;
        }
    }
}

TEST(KeyNames, ModifiersAloneAreNoAnswer) {
    for (const char* modifier : {"Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock"}) {
        EXPECT_TRUE(platform::web::isModifierName(modifier)) << modifier;
    }
    // "Dead", the name browsers report for an accent key awaiting its letter, counts as a key of
    // its own.
    for (const char* key : {"Enter", " ", "a", "Escape", "ArrowUp", "F5", "Dead"}) {
        EXPECT_FALSE(platform::web::isModifierName(key)) << key;
    }
}

TEST(KeyNames, TabAndTheFunctionKeysStayTheBrowsers) {
    for (const char* key : {"Tab", "F1", "F5", "F11", "F24"}) {
        EXPECT_TRUE(platform::web::isBrowserKeyName(key)) << key;
    }
    // Near misses: the whole name has to match, with a capital F, so neither a trailing letter nor
    // a third digit passes.
    for (const char* key : {"F", "Fn", "F5x", "F123", "f5", "Enter", "a", ""}) {
        EXPECT_FALSE(platform::web::isBrowserKeyName(key)) << key;
    }
}

} // namespace
