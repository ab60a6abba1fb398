// The real game under job control, in a pseudo-terminal whose shell acts as
// an interactive one does: when a job stops, the shell takes the terminal
// back and restores its own settings; `fg` hands the terminal over and
// continues the job, `bg` only continues it.
#include "play_fixture.h"
#include "terminal_session.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> game = gameCommand();
const std::string notice = "Terminal prea mic";
constexpr size_t npos = std::string::npos;

// Does the game take its own screen only when it does not have it already?
// Taking it again saves the cursor again (as DECSC does), over the user's:
// leaving then puts back the cursor of the game's screen, on terminals
// that save its visibility too (libvterm's) a hidden one.
bool screenTakenOnlyOnceLeft(const std::string& output) {
    const std::string mark = "\x1b[?1049"; // then h to take the screen, l to leave it
    bool taken = false;
    for (size_t at = output.find(mark); at != npos; at = output.find(mark, at + 1)) {
        const size_t kind = at + mark.size();
        if (kind < output.size() && output[kind] == 'h') {
            if (taken) {
                return false;
            }
            taken = true;
        } else if (kind < output.size() && output[kind] == 'l') {
            taken = false;
        }
    }
    return true;
}

class JobControl : public ::testing::Test {
  protected:
    void TearDown() override {
        closeSession(session);
    }

    void start(TerminalSize size = {}, bool inBackground = false) {
        startSession(session, game, size, inBackground);
        ASSERT_GT(session.game, 0) << "the game did not start";
    }

    void waitForTheStartingRest() {
        ASSERT_TRUE(waitUntilParked(session));
        const Frame* rest = frameShown(session);
        ASSERT_NE(rest, nullptr);
        ASSERT_EQ(rest->column, 1);
    }

    // Continued, the game has gone back to waiting: sleeping, not stopped.
    bool waitUntilAsleep() {
        return waitUntil(session, [&] { return processState(session.game) == 'S'; });
    }

    // After fg the game holds the terminal again: it draws its frame whole,
    // and an arrow is read at once, without echo and without waiting for
    // Enter. `resumedAt` is how much it had written before.
    void expectItSteers(size_t resumedAt) {
        ASSERT_TRUE(waitUntil(session, [&] {
            return session.output.find("\x1b[?2026h\x1b[H", resumedAt) != npos;
        })) << "the game should draw again";
        waitForTheStartingRest();
        EXPECT_FALSE(cursorVisible(session));
        const size_t typedAt = session.output.size();
        const size_t from = session.reader.frames.size();
        type(session, arrowRight);
        ASSERT_NE(waitForFrame(session, from, [](const Frame& f) { return f.column == 26; }),
                  nullptr)
            << "the arrow keys should steer again";
        EXPECT_EQ(session.output.find("^[", typedAt), npos) << "keys should not echo";
    }

    void expectCtrlCGivesItBack() {
        ASSERT_NO_FATAL_FAILURE(expectCtrlCGivesTheTerminalBack(session));
        EXPECT_TRUE(cursorVisible(session));
        EXPECT_TRUE(screenTakenOnlyOnceLeft(session.output));
    }

    TerminalSession session;
};

// Every way a game is stopped and brought back: by Ctrl-Z or by a SIGSTOP
// no handler sees, and with the window resized while it was stopped
// (SIGWINCH goes to the foreground job only, so the game never hears of it).
struct WayBack {
    const char* name;
    bool fromOutside;
    bool resized;
};

void PrintTo(const WayBack& w, std::ostream* os) {
    *os << w.name;
}

class StoppedAndResumed : public JobControl, public ::testing::WithParamInterface<WayBack> {};

TEST_P(StoppedAndResumed, TheGameTakesTheTerminalAgain) {
    const WayBack& way = GetParam();
    // Resized, it starts too small, behind the notice, and comes back large.
    start(way.resized ? TerminalSize{10, 27} : TerminalSize{});
    if (way.resized) {
        ASSERT_TRUE(waitUntil(session, [&] {
            return screenLines(session.reader)[0].compare(0, notice.size(), notice) == 0;
        }));
        ASSERT_TRUE(waitUntilParked(session));
    } else {
        waitForTheStartingRest();
    }
    if (way.fromOutside) {
        kill(session.game, SIGSTOP);
    } else {
        type(session, "\x1a");
    }
    ASSERT_TRUE(waitForJobState(session, JobState::Stopped));
    if (!way.fromOutside) {
        EXPECT_TRUE(sameSettings(session.before, session.latest));
        EXPECT_TRUE(backOnUserScreen(session));
    }
    if (way.resized) {
        resizeTerminal(session, {24, 80});
    }
    const size_t resumedAt = session.output.size();
    resumeJob(session);
    expectItSteers(resumedAt);
    expectCtrlCGivesItBack();
}

INSTANTIATE_TEST_SUITE_P(EveryWay, StoppedAndResumed,
                         ::testing::Values(WayBack{"CtrlZ", false, false},
                                           WayBack{"CtrlZResized", false, true},
                                           WayBack{"OutsideStop", true, false},
                                           WayBack{"OutsideStopResized", true, true}),
                         [](const ::testing::TestParamInfo<WayBack>& tested) {
                             return std::string(tested.param.name);
                         });

// `bg` after a stop, then `kill %1`: continued in the background, the game
// draws nothing, and dies of the signal with the user's screen back (after
// a SIGSTOP, whatever of its screen was still up is undone from there).
class ContinuedInTheBackground : public JobControl, public ::testing::WithParamInterface<bool> {};

TEST_P(ContinuedInTheBackground, ItDrawsNothingAndDiesOfTheSignal) {
    const bool fromOutside = GetParam();
    start();
    waitForTheStartingRest();
    if (fromOutside) {
        kill(session.game, SIGSTOP);
    } else {
        type(session, "\x1a");
    }
    ASSERT_TRUE(waitForJobState(session, JobState::Stopped));
    const size_t framesBefore = session.reader.frames.size();
    resumeJob(session, false);
    ASSERT_TRUE(waitUntilAsleep());
    kill(session.game, SIGTERM); // kill %1
    ASSERT_TRUE(waitForJobState(session, JobState::Ended)) << "SIGTERM should end it";
    EXPECT_TRUE(WIFSIGNALED(session.status) && WTERMSIG(session.status) == SIGTERM)
        << "status " << session.status;
    EXPECT_EQ(session.reader.frames.size(), framesBefore) << "no frame from the background";
    EXPECT_TRUE(sameSettings(session.before, session.latest));
    EXPECT_TRUE(cursorVisible(session));
    EXPECT_TRUE(backOnUserScreen(session));
}

INSTANTIATE_TEST_SUITE_P(AfterAStop, ContinuedInTheBackground, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& tested) {
                             return std::string(tested.param ? "OutsideStop" : "CtrlZ");
                         });

TEST_F(JobControl, StartedInTheBackgroundItWaitsForTheForeground) {
    // `labirint &` at a prompt: the shell's line editor holds the terminal,
    // in its own raw mode, which is not the terminal as it was.
    start({}, true);
    ASSERT_TRUE(waitUntilAsleep());
    readAllWritten(session);
    EXPECT_EQ(session.output, "") << "nothing written from the background";
    resumeJob(session);
    expectItSteers(0);
    expectCtrlCGivesItBack();
}

TEST_F(JobControl, FgOfTheRunningBackgroundGameShowsIt) {
    // `labirint &`, then `fg`: bash hands the terminal over but sends no
    // signal to a job that is running, so the game must see it for itself.
    start({}, true);
    ASSERT_TRUE(waitUntilAsleep());
    readAllWritten(session);
    ASSERT_EQ(session.output, "");
    foregroundRunningJob(session);
    expectItSteers(0);
    expectCtrlCGivesItBack();
}

TEST_F(JobControl, AHangupIgnoredByWhoeverStartedItStaysIgnored) {
    // nohup labirint
    startSession(session, gameInShell("/bin/sh", R"(trap '' HUP; exec "$0" "$@")"));
    ASSERT_GT(session.game, 0);
    waitForTheStartingRest();
    kill(session.game, SIGHUP);
    // The hangup is no change to the game: it goes on waiting for one.
    ASSERT_TRUE(waitUntilParked(session));
    EXPECT_EQ(session.state, JobState::Running);
    type(session, arrowRight);
    ASSERT_NE(waitForFrame(session, 0, [](const Frame& f) { return f.column == 26; }), nullptr)
        << "it still plays";
    expectCtrlCGivesItBack();
}

} // namespace
