#include "key_state.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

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

// A game parked against a wall, and one key record while it waits: does the
// next poll now steer otherwise, so that the wait must end?
enum class Act { Down, Up, Poll };

struct KeyAct {
    Act act;
    Key key; // not for Poll
};

struct WaitCase {
    const char* name;
    std::vector<KeyAct> before; // up to the wait, its last poll included
    KeyAct during;
    bool wakes;
};

void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.name;
}

// As the frame loop polls: in the order of Key, until one is pressed.
void poll() {
    for (const Key key : {Key::Up, Key::Down, Key::Left, Key::Right}) {
        // cppcheck-suppress useStlAlgorithm
        if (queryKey(key)) {
            return;
        }
    }
}

void take(const KeyAct& a) {
    if (a.act == Act::Down) {
        platform::noteDown(a.key);
    } else if (a.act == Act::Up) {
        platform::noteUp(a.key);
    } else {
        poll();
    }
}

constexpr KeyAct polled = {Act::Poll, Key::Up};

KeyAct down(Key key) {
    return {Act::Down, key};
}

KeyAct up(Key key) {
    return {Act::Up, key};
}

const WaitCase waitCases[] = {
    // Right ran, Up held too wins into the wall: Up let go, Right takes over.
    {"ReleaseOfTheWinnerHandsThePollToAHeldKey",
     {down(Key::Right), polled, down(Key::Up), polled},
     up(Key::Up),
     true},
    {"ReleaseOfTheWinnerHandsThePollToAWaitingPress",
     {down(Key::Up), polled, down(Key::Right)},
     up(Key::Up),
     true},
    {"ReleaseBehindTheWinnerChangesNothing",
     {down(Key::Right), polled, down(Key::Up), polled},
     up(Key::Right),
     false},
    // The direction stays Up: a held arrow into a wall costs nothing.
    {"ReleaseOfTheLastKeyHeldKeepsTheDirection", {down(Key::Up), polled}, up(Key::Up), false},
    {"AutoRepeatOfTheWinnerChangesNothing", {down(Key::Up), polled}, down(Key::Up), false},
    {"PressBehindTheWinnerWaitsForItsRelease", {down(Key::Up), polled}, down(Key::Right), false},
    {"PressBeforeTheWinnerWakes", {down(Key::Right), polled}, down(Key::Up), true},
    {"PressWithNothingHeldWakes", {polled}, down(Key::Left), true},
    {"ReleaseOfAKeyNotHeldChangesNothing", {polled}, up(Key::Left), false},
    // Right ran, then Left won over it, then Down over both.
    {"ReleaseBehindTheWinnerAmongThreeChangesNothing",
     {down(Key::Right), polled, down(Key::Left), polled, down(Key::Down), polled},
     up(Key::Left),
     false},
    {"ReleaseOfTheWinnerAmongThreeHandsThePollToTheNextHeld",
     {down(Key::Right), polled, down(Key::Left), polled, down(Key::Down), polled},
     up(Key::Down),
     true},
};

class WaitingGame : public ::testing::TestWithParam<WaitCase> {
  protected:
    void SetUp() override {
        platform::forgetKeys();
    }
};

TEST_P(WaitingGame, WakesOnlyWhenTheNextPollSteersOtherwise) {
    const WaitCase& c = GetParam();
    for (const KeyAct& a : c.before) {
        take(a);
    }
    Key winner = Key::Up;
    const bool had = platform::nextWinner(winner);
    take(c.during);
    EXPECT_EQ(platform::nextPollDiffers(had, winner), c.wakes);
}

INSTANTIATE_TEST_SUITE_P(KeyState, WaitingGame, ::testing::ValuesIn(waitCases),
                         [](const ::testing::TestParamInfo<WaitCase>& tested) {
                             return std::string(tested.param.name);
                         });

} // namespace
