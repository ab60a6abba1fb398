#include "keys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using platform::Arrow;
using platform::Event;
using platform::EventKind;

void take(EventKind kind, Arrow arrow = Arrow::Up) {
    iaEveniment(Event{kind, arrow});
}

// What a frame's poll steers by: the winning arrow, or "none".
std::string poll() {
    const char* const names[] = {"Up", "Down", "Left", "Right"};
    Arrow winner = Arrow::Up;
    return citesteSageata(winner) ? names[static_cast<int>(winner)] : "none";
}

class Keys : public ::testing::Test {
  protected:
    void SetUp() override {
        uitaTastele();
    }
};

TEST_F(Keys, ATapWinsOnePollAndLaterArrowsKeepTheirs) {
    take(EventKind::Tapped, Arrow::Left);
    take(EventKind::Tapped, Arrow::Up);
    EXPECT_EQ(poll(), "Up");
    EXPECT_EQ(poll(), "Left");
    EXPECT_EQ(poll(), "none");
}

TEST_F(Keys, ALaterTapWaitsThroughEveryFrameAnEarlierArrowWins) {
    take(EventKind::Tapped, Arrow::Right);
    for (int frame = 0; frame < 5; ++frame) {
        take(EventKind::Tapped, Arrow::Up);
        EXPECT_EQ(poll(), "Up");
    }
    EXPECT_EQ(poll(), "Right");
}

TEST_F(Keys, AHeldArrowWinsEveryPollUntilReleased) {
    take(EventKind::Pressed, Arrow::Down);
    EXPECT_EQ(poll(), "Down");
    take(EventKind::Repeated, Arrow::Down);
    EXPECT_EQ(poll(), "Down");
    take(EventKind::Released, Arrow::Down);
    EXPECT_EQ(poll(), "none");
}

TEST_F(Keys, APressAndReleaseBetweenTwoPollsStillCountsOnce) {
    take(EventKind::Pressed, Arrow::Left);
    take(EventKind::Released, Arrow::Left);
    EXPECT_EQ(poll(), "Left");
    EXPECT_EQ(poll(), "none");
}

TEST_F(Keys, ARepeatReleasedBetweenTwoPollsLeavesNoPress) {
    take(EventKind::Pressed, Arrow::Right);
    EXPECT_EQ(poll(), "Right");
    take(EventKind::Repeated, Arrow::Right);
    take(EventKind::Released, Arrow::Right);
    EXPECT_EQ(poll(), "none");
}

// The focus lost with Left held into a wall and Right pressed behind it:
// neither may steer unseen. A repeat of an arrow still held when the focus
// comes back is that arrow held again.
TEST_F(Keys, KeysLostForgetTheHeldArrowsAndThePressesBehindThem) {
    take(EventKind::Pressed, Arrow::Left);
    EXPECT_EQ(poll(), "Left");
    take(EventKind::Pressed, Arrow::Right);
    EXPECT_EQ(poll(), "Left");
    take(EventKind::KeysLost);
    EXPECT_EQ(poll(), "none");
    take(EventKind::Repeated, Arrow::Left);
    EXPECT_EQ(poll(), "Left");
}

// A held arrow steers the same way every frame, so it keeps no press
// waiting; a tap hidden behind it does, until a poll takes it.
TEST_F(Keys, OnlyAPressNotYetTakenIsWaiting) {
    EXPECT_FALSE(tastaAsteapta());
    take(EventKind::Pressed, Arrow::Up);
    EXPECT_TRUE(tastaAsteapta());
    EXPECT_EQ(poll(), "Up");
    take(EventKind::Repeated, Arrow::Up);
    EXPECT_FALSE(tastaAsteapta());
    take(EventKind::Released, Arrow::Up);
    take(EventKind::Tapped, Arrow::Right);
    EXPECT_TRUE(tastaAsteapta());
    EXPECT_EQ(poll(), "Right");
    EXPECT_FALSE(tastaAsteapta());
}

// Up held wins every poll, so a press of a later arrow cannot steer until
// Up is released.
TEST_F(Keys, APressBehindAHeldArrowWaitsForItsRelease) {
    take(EventKind::Pressed, Arrow::Up);
    EXPECT_EQ(poll(), "Up");
    take(EventKind::Pressed, Arrow::Right);
    EXPECT_FALSE(tastaAsteapta());
    EXPECT_EQ(poll(), "Up");
    take(EventKind::Released, Arrow::Up);
    EXPECT_TRUE(tastaAsteapta());
    EXPECT_EQ(poll(), "Right");
}

TEST_F(Keys, ForgettingDropsPressesAndHeldArrows) {
    take(EventKind::Tapped, Arrow::Up);
    take(EventKind::Pressed, Arrow::Right);
    uitaTastele();
    EXPECT_EQ(poll(), "none");
}

// A game parked against a wall, and one event while it waits: does the
// wait end?
enum class Act { Down, Up, Poll, Other };

struct KeyAct {
    Act act;
    Arrow arrow; // for Down and Up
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

Event eventOf(const KeyAct& a) {
    switch (a.act) {
    case Act::Down:
        return {EventKind::Pressed, a.arrow};
    case Act::Up:
        return {EventKind::Released, a.arrow};
    default:
        return {EventKind::OtherKey, a.arrow};
    }
}

void act(const KeyAct& a) {
    if (a.act == Act::Poll) {
        poll();
    } else {
        iaEveniment(eventOf(a));
    }
}

constexpr KeyAct polled = {Act::Poll, Arrow::Up};
constexpr KeyAct other = {Act::Other, Arrow::Up};

KeyAct down(Arrow arrow) {
    return {Act::Down, arrow};
}

KeyAct up(Arrow arrow) {
    return {Act::Up, arrow};
}

const WaitCase waitCases[] = {
    // Right ran, Up held too wins into the wall: Up let go, Right takes over.
    {"ReleaseOfTheWinnerHandsThePollToAHeldArrow",
     {down(Arrow::Right), polled, down(Arrow::Up), polled},
     up(Arrow::Up),
     true},
    {"ReleaseOfTheWinnerHandsThePollToAWaitingPress",
     {down(Arrow::Up), polled, down(Arrow::Right)},
     up(Arrow::Up),
     true},
    {"ReleaseBehindTheWinnerChangesNothing",
     {down(Arrow::Right), polled, down(Arrow::Up), polled},
     up(Arrow::Right),
     false},
    // The direction stays Up: a held arrow into a wall costs nothing.
    {"ReleaseOfTheLastArrowHeldKeepsTheDirection", {down(Arrow::Up), polled}, up(Arrow::Up), false},
    {"RepeatOfTheWinnerChangesNothing", {down(Arrow::Up), polled}, {Act::Down, Arrow::Up}, false},
    {"PressBehindTheWinnerWaitsForItsRelease",
     {down(Arrow::Up), polled},
     down(Arrow::Right),
     false},
    {"PressBeforeTheWinnerWakes", {down(Arrow::Right), polled}, down(Arrow::Up), true},
    {"PressWithNothingHeldWakes", {polled}, down(Arrow::Left), true},
    {"ReleaseOfAnArrowNotHeldChangesNothing", {polled}, up(Arrow::Left), false},
    {"AnotherKeyChangesNothing", {down(Arrow::Up), polled}, other, false},
    // Right ran, then Left won over it, then Down over both.
    {"ReleaseBehindTheWinnerAmongThreeChangesNothing",
     {down(Arrow::Right), polled, down(Arrow::Left), polled, down(Arrow::Down), polled},
     up(Arrow::Left),
     false},
    {"ReleaseOfTheWinnerAmongThreeHandsThePollToTheNextHeld",
     {down(Arrow::Right), polled, down(Arrow::Left), polled, down(Arrow::Down), polled},
     up(Arrow::Down),
     true},
};

class WaitingGame : public ::testing::TestWithParam<WaitCase> {
  protected:
    void SetUp() override {
        uitaTastele();
    }
};

TEST_P(WaitingGame, WakesOnlyWhenTheNextPollSteersOtherwise) {
    const WaitCase& c = GetParam();
    for (const KeyAct& a : c.before) {
        act(a);
    }
    const Asteptare asteptare = incepeAsteptarea();
    EXPECT_EQ(iaEvenimentInAsteptare(asteptare, eventOf(c.during)), c.wakes);
}

INSTANTIATE_TEST_SUITE_P(Keys, WaitingGame, ::testing::ValuesIn(waitCases),
                         [](const ::testing::TestParamInfo<WaitCase>& tested) {
                             return std::string(tested.param.name);
                         });

TEST(WaitingGameRedraw, ARedrawEndsTheWait) {
    uitaTastele();
    take(EventKind::Pressed, Arrow::Up);
    poll();
    const Asteptare asteptare = incepeAsteptarea();
    EXPECT_TRUE(iaEvenimentInAsteptare(asteptare, Event{EventKind::Redraw, Arrow::Up}));
}

} // namespace
