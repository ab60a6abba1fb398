#include "web.h"

#include <gtest/gtest.h>

namespace {

using platform::Key;

struct Swipe {
    const char* name;
    double x0, y0, x1, y1;
    bool isSwipe;
    Key arrow;
};

// Screen coordinates grow rightwards and downwards.
const Swipe swipes[] = {
    {"right", 100, 100, 180, 110, true, Key::Right},
    {"left", 100, 100, 20, 90, true, Key::Left},
    {"down", 100, 100, 110, 160, true, Key::Down},
    {"up", 100, 100, 95, 30, true, Key::Up},
    {"mostly across beats a little down", 0, 0, 40, 39, true, Key::Right},
    {"just long enough", 0, 0, 0, -24, true, Key::Up},
    {"a tap that moved a little", 100, 100, 110, 105, false, Key::Up},
    {"as much down as across", 0, 0, 50, 50, false, Key::Up},
};

TEST(Swipe, MeansTheArrowOfItsLongerAxis) {
    for (const Swipe& swipe : swipes) {
        Key arrow = Key::Up;
        const bool isSwipe =
            platform::web::arrowForSwipe(swipe.x0, swipe.y0, swipe.x1, swipe.y1, arrow);
        EXPECT_EQ(isSwipe, swipe.isSwipe) << swipe.name;
        if (swipe.isSwipe) {
            EXPECT_EQ(arrow, swipe.arrow) << swipe.name;
        }
    }
}

struct FingerStep {
    const char* name;
    long finger;
    double x, y;
    bool steers;
    Key arrow;
};

// Two fingers down at (100, 100) and (300, 300), then moved in turn.
const FingerStep fingerSteps[] = {
    {"a little: not yet a swipe", 1, 110, 110, false, Key::Up},
    {"far enough down: steers", 1, 105, 130, true, Key::Down},
    {"on, the other way: the same swipe", 1, 40, 130, false, Key::Up},
    {"the other finger is a swipe of its own", 2, 340, 300, true, Key::Right},
    {"and also steers only once", 2, 340, 200, false, Key::Up},
};

TEST(Swipe, SteersOnceAsSoonAsItIsLongEnough) {
    platform::web::fingerDown(1, 100, 100);
    platform::web::fingerDown(2, 300, 300);
    for (const FingerStep& step : fingerSteps) {
        Key arrow = Key::Up;
        EXPECT_EQ(platform::web::fingerMoved(step.finger, step.x, step.y, arrow), step.steers)
            << step.name;
        if (step.steers) {
            EXPECT_EQ(arrow, step.arrow) << step.name;
        }
    }
    // Lifted and put down again, a finger swipes anew.
    platform::web::fingerGone(1);
    Key arrow = Key::Up;
    EXPECT_FALSE(platform::web::fingerMoved(1, 0, 500, arrow)) << "a finger lifted";
    platform::web::fingerDown(1, 100, 100);
    EXPECT_TRUE(platform::web::fingerMoved(1, 100, 60, arrow));
    EXPECT_EQ(arrow, Key::Up);
    platform::web::fingerGone(1);
    platform::web::fingerGone(2);
}

TEST(KeyNames, OnlyTheFourArrowsSteer) {
    Key arrow = Key::Up;
    EXPECT_TRUE(platform::web::arrowForKeyName("ArrowRight", arrow));
    EXPECT_EQ(arrow, Key::Right);
    EXPECT_TRUE(platform::web::arrowForKeyName("ArrowDown", arrow));
    EXPECT_EQ(arrow, Key::Down);
    for (const char* other : {"Arrow", "ArrowUpX", "Up", "w", "Enter", ""}) {
        EXPECT_FALSE(platform::web::arrowForKeyName(other, arrow)) << other;
    }
}

TEST(KeyNames, ModifiersAloneAreNoAnswer) {
    for (const char* modifier : {"Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock"}) {
        EXPECT_TRUE(platform::web::isModifierName(modifier)) << modifier;
    }
    for (const char* key : {"Enter", " ", "a", "Escape", "ArrowUp", "F5", "Dead"}) {
        EXPECT_FALSE(platform::web::isModifierName(key)) << key;
    }
}

TEST(KeyNames, TabAndTheFunctionKeysStayTheBrowsers) {
    for (const char* key : {"Tab", "F1", "F5", "F11", "F24"}) {
        EXPECT_TRUE(platform::web::isBrowserKeyName(key)) << key;
    }
    for (const char* key : {"F", "Fn", "F5x", "F123", "f5", "Enter", "a", ""}) {
        EXPECT_FALSE(platform::web::isBrowserKeyName(key)) << key;
    }
}

} // namespace
