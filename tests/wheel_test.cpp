// The mouse wheel over the game's screen. The terminal played here sends
// the wheel as arrow keys unless mouse reporting is on, as kitty 0.26 does
// whatever alternate scroll (mode 1007) says, and answers so; with
// reporting on, it sends its reports, which must steer nothing and end
// nothing. Reporting goes on only where the terminal's answer says it is
// needed.
#include "play_fixture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <csignal>

#include <string>

namespace {

constexpr size_t npos = std::string::npos;

// Answers as kitty 0.26 does: it knows no mode 1007.
class Wheel : public Play {
  protected:
    void SetUp() override {
        Play::SetUp();
        ASSERT_TRUE(
            waitUntil(session, [&] { return session.output.find("\x1b[?1007$p") != npos; }));
        type(session, "\x1b[?1007;0$y\x1b[?62;22c");
    }
};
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

// A terminal that answers nothing at all may still send the wheel as
// arrows: once no answer can come any more (a second after the question),
// the next whole frame turns mouse reporting on.
using AnswersNothing = Play;

TEST_F(AnswersNothing, MouseReportsGoOnWithTheFirstWholeFrameOnceNoAnswerCanCome) {
    ASSERT_TRUE(waitUntil(session, [&] { return session.output.find("\x1b[?1007$p") != npos; }));
    const auto overdue = std::chrono::steady_clock::now() + std::chrono::milliseconds(1100);
    ASSERT_TRUE(waitUntil(session, [&] { return std::chrono::steady_clock::now() >= overdue; }));
    ASSERT_TRUE(waitUntilParked(session));
    // Until then an answer could still come: mouse reporting, which takes
    // the user's clicks, stays off.
    EXPECT_EQ(firstUpdate(session.output).find("\x1b[?1000h"), npos)
        << "mouse reporting on with the first frame";
    EXPECT_FALSE(mouseReported(session.reader)) << "on before a whole frame asked for it";
    const size_t from = session.output.size();
    type(session, "\x0c");
    ASSERT_TRUE(
        waitUntil(session, [&] { return session.output.find("\x1b[?2026l", from) != npos; }));
    EXPECT_TRUE(mouseReported(session.reader));
}

// The terminal's answer to the question about alternate scroll: whether
// mouse reporting goes on, and whether the way out turns alternate scroll
// on again.
struct Before {
    const char* name;
    std::string answer;
    bool mouseReported;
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

TEST_P(WheelWayOut, MouseReportsOnlyWhereNeededAndAlternateScrollGivenBack) {
    const Before& before = GetParam();
    EXPECT_EQ(mouseReported(session.reader), before.mouseReported);
    EXPECT_NE(session.output.find(alternateScrollOff, session.output.find(ask)), npos);
    type(session, "\x1a");
    ASSERT_TRUE(waitForJobState(session, JobState::Stopped));
    givenBack();
    const size_t from = session.reader.frames.size();
    resumeJob(session);
    ASSERT_TRUE(waitUntil(session, [&] { return session.reader.frames.size() > from; }))
        << "the game should be back in the foreground";
    ASSERT_TRUE(waitUntilParked(session));
    EXPECT_EQ(mouseReported(session.reader), before.mouseReported) << "once back";
    type(session, "\x03");
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    givenBack();
}

// No handler sees SIGKILL: whatever the game turned on stays on, and where
// that is mouse reporting, each click in the shell is typed as text.
TEST_P(WheelWayOut, KilledFromOutsideItLeavesMouseReportsOnlyWhereNeeded) {
    kill(session.game, SIGKILL);
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    EXPECT_EQ(mouseReported(session.reader), GetParam().mouseReported);
}

const Before befores[] = {
    // xterm and VTE know 1007: turning it off is enough.
    {"WasOn", "\x1b[?1007;1$y", false, true},
    {"WasOff", "\x1b[?1007;2$y", false, false},
    {"OffForGood", "\x1b[?1007;4$y", false, false},
    // kitty: 1007 is unknown, or it cannot be turned off.
    {"UnknownToTheTerminal", "\x1b[?1007;0$y", true, false},
    {"OnForGood", "\x1b[?1007;3$y", true, false},
    // tmux, GNU screen, terminology: no answer, but to the query after it.
    // Those that offer alternate scroll without the question have it on.
    {"NoAnswer", "", true, true},
};

INSTANTIATE_TEST_SUITE_P(Terminal, WheelWayOut, ::testing::ValuesIn(befores),
                         [](const ::testing::TestParamInfo<Before>& tested) {
                             return std::string(tested.param.name);
                         });

} // namespace
