#include "key_state.h"

#include <gtest/gtest.h>

namespace {

using platform::Key;
using platform::queryKey;

class KeyState : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::forgetKeys();
    }
};

TEST_F(KeyState, APressCountsForOneQueryOfItsOwnKey) {
    platform::notePress(Key::Up);
    platform::notePress(Key::Left);
    EXPECT_TRUE(queryKey(Key::Up));
    EXPECT_FALSE(queryKey(Key::Up));
    EXPECT_FALSE(queryKey(Key::Down));
    EXPECT_TRUE(queryKey(Key::Left));
    EXPECT_FALSE(queryKey(Key::Left));
}

TEST_F(KeyState, UnqueriedKeysKeepTheirPress) {
    platform::notePress(Key::Right);
    for (int frame = 0; frame < 5; ++frame) {
        platform::notePress(Key::Up);
        EXPECT_TRUE(queryKey(Key::Up));
    }
    EXPECT_TRUE(queryKey(Key::Right));
}

TEST_F(KeyState, AHeldKeyCountsUntilReleased) {
    platform::noteDown(Key::Down);
    EXPECT_TRUE(queryKey(Key::Down));
    EXPECT_TRUE(queryKey(Key::Down));
    EXPECT_TRUE(platform::isDown(Key::Down));
    platform::noteUp(Key::Down);
    EXPECT_FALSE(queryKey(Key::Down));
    EXPECT_FALSE(platform::isDown(Key::Down));
}

TEST_F(KeyState, ATapBetweenTwoQueriesStillCounts) {
    platform::noteDown(Key::Left);
    platform::noteUp(Key::Left);
    EXPECT_TRUE(queryKey(Key::Left));
    EXPECT_FALSE(queryKey(Key::Left));
}

TEST_F(KeyState, AnAutoRepeatReleasedBetweenTwoQueriesLeavesNoPress) {
    platform::noteDown(Key::Right);
    EXPECT_TRUE(queryKey(Key::Right));
    platform::noteDown(Key::Right); // auto-repeat
    platform::noteUp(Key::Right);
    EXPECT_FALSE(queryKey(Key::Right));
}

// A held key steers the same way every frame, so it keeps no press waiting;
// a tap hidden behind it does, until a query takes it.
TEST_F(KeyState, OnlyAPressNotYetTakenIsWaiting) {
    EXPECT_FALSE(platform::pressWaiting());
    platform::noteDown(Key::Up);
    EXPECT_TRUE(platform::pressWaiting());
    EXPECT_TRUE(queryKey(Key::Up));
    platform::noteDown(Key::Up); // auto-repeat
    EXPECT_FALSE(platform::pressWaiting());
    platform::noteUp(Key::Up);
    platform::notePress(Key::Right);
    EXPECT_TRUE(platform::pressWaiting());
    EXPECT_TRUE(queryKey(Key::Right));
    EXPECT_FALSE(platform::pressWaiting());
}

// Up held wins every poll, so a press of a later key cannot steer until Up
// is released; a press of Up itself, earlier than nothing, can.
TEST_F(KeyState, APressBehindAHeldKeyIsNotWaitingUntilItsRelease) {
    platform::noteDown(Key::Up);
    EXPECT_TRUE(queryKey(Key::Up));
    platform::noteDown(Key::Right);
    EXPECT_FALSE(platform::pressWaiting());
    platform::noteUp(Key::Up);
    EXPECT_TRUE(platform::pressWaiting());
    platform::noteDown(Key::Down);
    EXPECT_FALSE(queryKey(Key::Up));
    EXPECT_TRUE(platform::pressWaiting()); // Down before Right, and pressed
}

TEST_F(KeyState, ForgettingDropsPressesAndHeldKeys) {
    platform::notePress(Key::Up);
    platform::noteDown(Key::Right);
    platform::forgetKeys();
    EXPECT_FALSE(queryKey(Key::Up));
    EXPECT_FALSE(queryKey(Key::Right));
}

} // namespace
