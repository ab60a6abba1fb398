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
