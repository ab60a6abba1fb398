// What the terminal sends while the game gives it back. The answers to the
// game's first questions may still be on their way when a Ctrl-C or Ctrl-Z
// comes: read on the way out, they must still count, or the game would
// take a terminal that answered for one that never does. And what the
// terminal sent while its modes were still on, a focus report say, must
// not reach the shell: where the terminal answers questions, the way out
// ends with one and reads up to its answer.
#include "play_fixture.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <string>

namespace {

constexpr size_t npos = std::string::npos;
const std::string askModes = "\x1b[?1007$p";
const std::string alternateScrollOn = "\x1b[?1007h";
const std::string pushReleases = "\x1b[>2u";
const std::string focusOff = "\x1b[?1004l";
const std::string askAttributes = "\x1b[c";
const std::string frameEnd = "\x1b[?2026l";
// xterm's answers with alternate scroll off, as kitty's to the question
// for the protocol: flags 0, and the device attributes.
const std::string answers = "\x1b[?1007;2$y\x1b[?1047;1$y\x1b[?0u\x1b[?62;22c";

// Inside a signal's handler (the signals the game answers are held off
// there), waiting for input: the way out is reading what is left.
bool drainingInAHandler(pid_t game) {
    const long call = systemCallNumber(game);
#ifdef SYS_select
    const bool waiting = call == SYS_select || call == SYS_pselect6;
#else
    const bool waiting = call == SYS_pselect6;
#endif
    return waiting && signalBlocked(game, SIGINT);
}

class FirstAnswersLate : public Play {
  protected:
    // `key` is read before the terminal answers, and the answers come only
    // once the game is on its way out. The key comes once the first frame
    // is out, as a player's would: what is played here is the answers still
    // due, not a stop that lands inside the drawing of that frame.
    void keyBeforeTheAnswers(const char* key) {
        ASSERT_TRUE(waitUntil(session, [&] {
            const size_t asked = session.output.find(askModes);
            return asked != npos && session.output.find(frameEnd, asked) != npos;
        }));
        type(session, key);
        ASSERT_TRUE(waitUntil(session, [&] { return drainingInAHandler(session.game); }));
        type(session, answers);
    }
};

TEST_F(FirstAnswersLate, CtrlCGivesAlternateScrollBackAsTheTerminalHadIt) {
    ASSERT_NO_FATAL_FAILURE(keyBeforeTheAnswers("\x03"));
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    EXPECT_TRUE(WIFSIGNALED(session.status) && WTERMSIG(session.status) == SIGINT)
        << "status " << session.status;
    EXPECT_EQ(session.output.find(alternateScrollOn), npos) << "the terminal had it off";
    EXPECT_FALSE(mouseReported(session.reader));
    EXPECT_EQ(session.spilledBytes, 0) << "the answers went to the shell";
}

// Back from the stop, the game goes on as with a terminal that answered:
// no mouse reporting where alternate scroll can be turned off, even once
// an answer could no longer come, and releases asked for where the
// protocol is.
TEST_F(FirstAnswersLate, AfterCtrlZTheGameKnowsTheTerminalAnswered) {
    ASSERT_NO_FATAL_FAILURE(keyBeforeTheAnswers("\x1a"));
    ASSERT_TRUE(waitForJobState(session, JobState::Stopped));
    const auto overdue = std::chrono::steady_clock::now() + std::chrono::milliseconds(1100);
    const size_t resumedAt = session.output.size();
    resumeJob(session);
    ASSERT_TRUE(
        waitUntil(session, [&] { return session.output.find("\x1b[?2026l", resumedAt) != npos; }));
    EXPECT_NE(session.output.find(pushReleases, resumedAt), npos) << "releases not asked for";
    ASSERT_TRUE(waitUntil(session, [&] { return std::chrono::steady_clock::now() >= overdue; }));
    ASSERT_TRUE(waitUntilParked(session));
    const size_t from = session.output.size();
    type(session, "\x0c");
    ASSERT_TRUE(
        waitUntil(session, [&] { return session.output.find("\x1b[?2026l", from) != npos; }));
    EXPECT_FALSE(mouseReported(session.reader));
    type(session, "\x03");
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    EXPECT_EQ(session.output.find(alternateScrollOn), npos) << "the terminal had it off";
}

// A focus report the terminal sent just before it read the game's last
// CSI ?1004l. Only a terminal that has answered is asked again.
struct Answering {
    const char* name;
    std::string answers;
    bool askedLast;
};

void PrintTo(const Answering& answering, std::ostream* os) {
    *os << answering.name;
}

class FocusReportOnTheWayOut : public Play, public ::testing::WithParamInterface<Answering> {};

TEST_P(FocusReportOnTheWayOut, ReachesNoShellAndOnlyAnAnsweringTerminalIsAsked) {
    const Answering& answering = GetParam();
    ASSERT_TRUE(waitUntil(session, [&] { return session.output.find(askModes) != npos; }));
    type(session, answering.answers);
    ASSERT_TRUE(waitUntilParked(session));
    const size_t from = session.output.size();
    type(session, "\x03");
    ASSERT_TRUE(waitUntil(session, [&] {
        return session.output.find(focusOff, from) != npos || session.state == JobState::Ended;
    }));
    const size_t off = session.output.find(focusOff, from);
    ASSERT_NE(off, npos);
    if (answering.askedLast) {
        type(session, "\x1b[I");
        ASSERT_TRUE(waitUntil(session, [&] {
            return session.output.find(askAttributes, off) != npos ||
                   session.state == JobState::Ended;
        }));
        type(session, "\x1b[?62;22c");
    }
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    EXPECT_EQ(session.output.find(askAttributes, off) != npos, answering.askedLast);
    EXPECT_EQ(session.spilledBytes, 0) << "the report went to the shell";
}

const Answering answerings[] = {
    // VTE and xterm: no keyboard protocol, but answers.
    {"Answers", "\x1b[?1007;1$y\x1b[?1047;1$y\x1b[?62;22c", true},
    {"AnswersNothing", "", false},
};

INSTANTIATE_TEST_SUITE_P(Terminal, FocusReportOnTheWayOut, ::testing::ValuesIn(answerings),
                         [](const ::testing::TestParamInfo<Answering>& tested) {
                             return std::string(tested.param.name);
                         });

} // namespace
