// The mouse wheel over the game's screen. The terminal played here sends
// the wheel as arrow keys unless mouse reporting is on, as kitty 0.26 does
// whatever alternate scroll (mode 1007) says; with reporting on, it sends
// its reports, which must steer nothing and end nothing.
#include "play_fixture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>

namespace {

using Wheel = Play;

constexpr size_t npos = std::string::npos;
// The older form of a report, where the terminal ignores the SGR form:
// a turn down, then a click pressed and released.
const std::string olderReports = "\x1b[Ma!!\x1b[M !!\x1b[M#!!";

TEST_F(Wheel, TurnsOfTheWheelDoNotSteer) {
    waitForTheStartingRest();
    for (const bool down : {true, true, false, true}) {
        type(session, wheelTurn(session.reader, down));
    }
    type(session, olderReports);
    ASSERT_TRUE(waitUntilParked(session));
    const Frame* still = frameShown(session);
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->row, 1);
    EXPECT_EQ(still->column, 1);
    type(session, arrowDown);
    EXPECT_NE(waitForFrame(session, framesSoFar(), [](const Frame& f) { return f.row == 4; }),
              nullptr)
        << "the arrows still steer";
}

TEST_F(Wheel, AMouseReportDoesNotEndTheFinalPrompt) {
    Frame won;
    ASSERT_NO_FATAL_FAILURE(winToThePrompt(won));
    type(session, wheelTurn(session.reader, true));
    type(session, "\x1b[<0;5;3M\x1b[<0;5;3m" + olderReports);
    ASSERT_TRUE(waitUntilParked(session));
    EXPECT_EQ(session.state, JobState::Running);
    type(session, "x");
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    EXPECT_TRUE(WIFEXITED(session.status) && WEXITSTATUS(session.status) == 0);
}

// The terminal's answer to the question about alternate scroll, and
// whether the way out turns it on again.
struct Before {
    const char* name;
    std::string answer;
    bool givenBackOn;
};

void PrintTo(const Before& before, std::ostream* os) {
    *os << before.name;
}

class WheelWayOut : public ::testing::TestWithParam<Before> {
  protected:
    void SetUp() override {
        startSession(session, gameCommand());
        ASSERT_GT(session.game, 0) << "the game did not start";
        ASSERT_TRUE(waitUntil(session, [&] { return session.output.find(ask) != npos; }));
        const Before& before = GetParam();
        type(session, before.answer + "\x1b[?62;22c");
        ASSERT_TRUE(waitUntilParked(session));
        ASSERT_NE(frameShown(session), nullptr);
    }
    void TearDown() override {
        closeSession(session);
    }

    // Mouse reporting is off, and alternate scroll as it was, once the game
    // has given the terminal back.
    void givenBack() {
        EXPECT_FALSE(mouseReported(session.reader));
        const size_t off = session.output.rfind(alternateScrollOff);
        ASSERT_NE(off, npos);
        const Before& before = GetParam();
        EXPECT_EQ(session.output.find(alternateScrollOn, off) != npos, before.givenBackOn);
    }

    const std::string ask = "\x1b[?1007$p";
    const std::string alternateScrollOff = "\x1b[?1007l";
    const std::string alternateScrollOn = "\x1b[?1007h";
    TerminalSession session;
};

TEST_P(WheelWayOut, MouseReportsGoOffAndAlternateScrollIsGivenBack) {
    EXPECT_TRUE(mouseReported(session.reader));
    EXPECT_NE(session.output.find(alternateScrollOff, session.output.find(ask)), npos);
    type(session, "\x1a");
    ASSERT_TRUE(waitForJobState(session, JobState::Stopped));
    givenBack();
    resumeJob(session);
    ASSERT_TRUE(waitUntil(session, [&] { return mouseReported(session.reader); }))
        << "on again once back";
    type(session, "\x03");
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    givenBack();
}

const Before befores[] = {
    {"WasOn", "\x1b[?1007;1$y", true},
    {"WasOff", "\x1b[?1007;2$y", false},
    {"UnknownToTheTerminal", "\x1b[?1007;0$y", false},
    // Too old to be asked: those that have it without the question have it on.
    {"NoAnswer", "", true},
};

INSTANTIATE_TEST_SUITE_P(Terminal, WheelWayOut, ::testing::ValuesIn(befores),
                         [](const ::testing::TestParamInfo<Before>& tested) {
                             return std::string(tested.param.name);
                         });

} // namespace
