// The real game in a pseudo-terminal that plays one of three terminals: one
// with the keyboard enhancement protocol, which answers the game's query,
// takes the push of "report event types" and then reports releases; one
// that answers the query but does not honour the push; and one that does
// not know the protocol and answers only the device attributes query.
#include "terminal_session.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>

namespace {

enum class Kind { Releases, IgnoresPush, NoProtocol };

void PrintTo(Kind kind, std::ostream* os) {
    *os << (kind == Kind::Releases      ? "Releases"
            : kind == Kind::IgnoresPush ? "IgnoresPush"
                                        : "NoProtocol");
}

const std::string ask = "\x1b[?u\x1b[c";
const std::string push = "\x1b[>2u";
const std::string askAgain = push + "\x1b[?u";
const std::string pop = "\x1b[<u";
const std::string focusOn = "\x1b[?1004h";
const std::string focusOff = "\x1b[?1004l";
const std::string focusLost = "\x1b[O";
const std::string popThenAsk = pop + focusOff + "\x1b[c";
constexpr size_t npos = std::string::npos;

class KeyboardProtocol : public ::testing::TestWithParam<Kind> {
  protected:
    void SetUp() override {
        startSession(session, gameCommand());
        ASSERT_GT(session.game, 0) << "the game did not start";
        ASSERT_TRUE(waitUntil(session, [&] { return session.output.find(ask) != npos; }));
        if (GetParam() == Kind::NoProtocol) {
            type(session, "\x1b[?62;22c");
        } else {
            type(session, "\x1b[?0u\x1b[?62;22c");
            ASSERT_TRUE(waitUntil(session, [&] { return session.output.find(askAgain) != npos; }));
            type(session, GetParam() == Kind::Releases ? "\x1b[?2u" : "\x1b[?0u");
        }
        stillAt(1, 1);
    }
    void TearDown() override {
        closeSession(session);
    }

    [[nodiscard]] static bool releases() {
        return GetParam() == Kind::Releases;
    }
    [[nodiscard]] static bool pushed() {
        return GetParam() != Kind::NoProtocol;
    }

    [[nodiscard]] size_t count(const std::string& what) const {
        size_t n = 0;
        for (size_t at = 0; (at = session.output.find(what, at)) != npos; ++at) {
            ++n;
        }
        return n;
    }

    // Parked, with every key typed so far taken in, at (row, column).
    void stillAt(int row, int column) {
        ASSERT_TRUE(waitUntilParked(session))
            << "not parked; /proc/PID/syscall: " << currentSystemCall(session.game);
        const Frame* still = frameShown(session);
        ASSERT_NE(still, nullptr);
        EXPECT_EQ(still->row, row);
        EXPECT_EQ(still->column, column);
    }

    void endWithCtrlC() {
        type(session, "\x03");
        ASSERT_TRUE(waitForJobState(session, JobState::Ended));
        EXPECT_TRUE(sameSettings(session.before, session.latest))
            << describeSettings(session.before) << " became " << describeSettings(session.latest);
        EXPECT_EQ(session.spilledBytes, 0);
    }

    TerminalSession session;
};

TEST_P(KeyboardProtocol, TwoHeldKeysGiveTheFirstPolledUntilItIsReleased) {
    type(session, arrowDown + released(arrowDown));
    stillAt(4, 1);
    type(session, std::string(arrowUp) + arrowRight); // both held
    if (releases()) {
        // Up wins every frame, even against the wall, while both are held.
        stillAt(1, 1);
        type(session, released(arrowUp));
        stillAt(1, 26);
    } else {
        // Press-only: Up for one frame, then Right from there.
        stillAt(3, 17);
    }
    EXPECT_EQ(count(push), pushed() ? 1U : 0U);
}

TEST_P(KeyboardProtocol, ATapOfALaterKeyCountsOnceTheEarlierIsReleased) {
    type(session, arrowUp); // held against the wall
    type(session, arrowRight + released(arrowRight));
    if (releases()) {
        stillAt(1, 1);
        type(session, released(arrowUp));
    }
    stillAt(1, 26);
}

// A release the game cannot see, made in another window or while the game
// was suspended with its keyboard mode popped: a Down still taken as held
// would hide Right for good.
TEST_P(KeyboardProtocol, AnArrowHeldWhileTheFocusIsLostIsReleased) {
    type(session, arrowDown);
    stillAt(4, 1);
    type(session, focusLost);
    type(session, arrowRight + released(arrowRight));
    stillAt(4, 26);
}

TEST_P(KeyboardProtocol, AnArrowHeldThroughCtrlZIsReleased) {
    type(session, arrowDown);
    stillAt(4, 1);
    type(session, "\x1a");
    ASSERT_TRUE(waitForJobState(session, JobState::Stopped));
    resumeJob(session);
    type(session, arrowRight + released(arrowRight));
    stillAt(4, 26);
    endWithCtrlC();
}

TEST_P(KeyboardProtocol, TheModesArePoppedOnSuspendAndCtrlC) {
    type(session, "\x1a");
    ASSERT_TRUE(waitForJobState(session, JobState::Stopped));
    EXPECT_EQ(count(pop), pushed() ? 1U : 0U);
    EXPECT_EQ(count(focusOff), 1U);
    EXPECT_TRUE(sameSettings(session.before, session.latest));
    resumeJob(session);
    const size_t from = session.reader.frames.size();
    ASSERT_TRUE(waitUntil(session, [&] { return session.reader.frames.size() > from; }))
        << "the game should be back in the foreground";
    // Pushed again only where the terminal took it.
    EXPECT_EQ(count(push), releases() ? 2U : pushed() ? 1U : 0U);
    EXPECT_EQ(count(focusOn), 2U);
    endWithCtrlC();
    EXPECT_EQ(count(pop), count(push));
    EXPECT_EQ(count(focusOff), 2U);
}

// Only where the game pushed the mode: a terminal without the protocol
// reports no release.
using PushedProtocol = KeyboardProtocol;

TEST_P(PushedProtocol, TheReleaseOfCtrlCDoesNotReachTheShell) {
    // The terminal sends the release of "c" after the game has popped its
    // mode, but before it has read the pop.
    type(session, "\x03");
    ASSERT_TRUE(waitUntil(session, [&] { return session.output.find(popThenAsk) != npos; }));
    type(session, "\x1b[99;1:3u\x1b[?62;22c");
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    EXPECT_EQ(session.spilledBytes, 0);
    EXPECT_TRUE(sameSettings(session.before, session.latest));
}

TEST_P(KeyboardProtocol, TheModesArePoppedOnAWin) {
    ASSERT_TRUE(playToWin(session, 120, releases()));
    ASSERT_TRUE(waitUntil(session, [&] { return count("Apasa") == 1; }));
    // Releasing the last arrow after the prompt does not end the wait.
    type(session, released(arrowLeft));
    type(session, "x");
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    EXPECT_TRUE(WIFEXITED(session.status) && WEXITSTATUS(session.status) == 0);
    EXPECT_EQ(count(pop), pushed() ? 1U : 0U);
    EXPECT_EQ(session.output.rfind(pop) > session.output.rfind(push), pushed());
    EXPECT_LT(session.output.rfind(focusOn), session.output.rfind(focusOff));
    EXPECT_TRUE(sameSettings(session.before, session.latest));
}

INSTANTIATE_TEST_SUITE_P(Terminal, KeyboardProtocol,
                         ::testing::Values(Kind::Releases, Kind::IgnoresPush, Kind::NoProtocol),
                         [](const ::testing::TestParamInfo<Kind>& tested) {
                             return ::testing::PrintToString(tested.param);
                         });

INSTANTIATE_TEST_SUITE_P(Terminal, PushedProtocol,
                         ::testing::Values(Kind::Releases, Kind::IgnoresPush),
                         [](const ::testing::TestParamInfo<Kind>& tested) {
                             return ::testing::PrintToString(tested.param);
                         });

} // namespace
