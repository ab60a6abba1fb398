// Ways out that no player sees coming: the shell that started a background
// game goes away, the terminal itself goes away, the link to the terminal
// stalls, and Ctrl-C comes before the terminal has answered the game's
// question. In each the game must end, and leave nothing behind.
#include "play_fixture.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>

namespace {

// Polls /proc, never the terminal, so that the game's output stays unread
// while the wait goes on.
bool waitForProcess(pid_t pid, bool (*wanted)(pid_t), double seconds = 30) {
    for (int tries = 0; tries < seconds * 100; ++tries) {
        if (wanted(pid)) {
            return true;
        }
        poll(nullptr, 0, 10);
    }
    return false;
}

// Reaped, or a zombie its new parent has yet to reap.
bool gone(pid_t pid) {
    const char state = processState(pid);
    return state == 0 || state == 'Z';
}

bool blockedInWrite(pid_t pid) {
    return systemCallNumber(pid) == SYS_write;
}

// Waiting for input with a timeout: the way out, waiting for an answer.
bool inTimedWait(pid_t pid) {
    return systemCallNumber(pid) == SYS_pselect6 && !inUntimedWait(pid);
}

enum class Loss { ShellKilled, TerminalClosed };

struct Lost {
    const char* name;
    Loss loss;
};

void PrintTo(const Lost& l, std::ostream* os) {
    *os << l.name;
}

class LostFromTheBackground : public ::testing::TestWithParam<Lost> {
  protected:
    void TearDown() override {
        closeSession(session);
    }
    TerminalSession session;
};

// `labirint &`, then the shell goes: killed, with the terminal kept open
// (as sshd or a terminal that holds its window keep it), or with the
// terminal closed too. No signal reaches a running background job either
// way; the game must learn of it, end as on a hangup and draw nothing.
TEST_P(LostFromTheBackground, TheGameEndsDrawingNothing) {
    const Lost& lost = GetParam();
    startSession(session, gameCommand(), {}, true);
    ASSERT_GT(session.game, 0);
    ASSERT_TRUE(waitUntil(session, [&] { return processState(session.game) == 'S'; }));
    const pid_t game = session.game;
    if (lost.loss == Loss::TerminalClosed) {
        close(session.terminal);
        session.terminal = -1;
    }
    kill(session.shell, SIGKILL);
    ASSERT_TRUE(waitForProcess(game, gone)) << "still " << processState(game);
    if (session.terminal >= 0) {
        readAllWritten(session);
        EXPECT_EQ(session.output, "") << "nothing drawn";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLoss, LostFromTheBackground,
                         ::testing::Values(Lost{"ShellKilled", Loss::ShellKilled},
                                           Lost{"TerminalClosed", Loss::TerminalClosed}),
                         [](const ::testing::TestParamInfo<Lost>& tested) {
                             return std::string(tested.param.name);
                         });

// A game whose terminal hangs up while it holds it, with the hangup itself
// ignored (nohup): reads of a hung-up terminal end at once, and must be
// taken for its end, not spun on.
TEST(HungUp, AGameWhoseTerminalIsGoneEndsWithoutSpinning) {
    TerminalSession session;
    // LeakSanitizer's check at the end stops the game's threads through a
    // tracer that never finishes once the terminal has hung up; the sanitizer
    // build checks for leaks in every other test.
    startSession(session,
                 gameInShell("/bin/sh",
                             R"(trap '' HUP; export ASAN_OPTIONS=detect_leaks=0; exec "$0" "$@")"));
    ASSERT_GT(session.game, 0);
    ASSERT_TRUE(waitUntilParked(session));
    const pid_t game = session.game;
    close(session.terminal);
    session.terminal = -1;
    ASSERT_TRUE(waitForProcess(game, gone)) << "still " << processState(game);
    closeSession(session);
}

class StalledLink : public Play {};

// The terminal stops reading (a link that stalls, a terminal paused): the
// frames queue up until the game blocks in its write. Ctrl-C must still end
// it at once, dropping what is queued, not wait for the link to drain.
TEST_F(StalledLink, CtrlCEndsTheGameWhileItsOutputIsBlocked) {
    waitForTheStartingRest();
    // Ctrl-L draws the whole frame; each is taken in before the next is typed.
    for (int redraws = 0; !blockedInWrite(session.game); ++redraws) {
        ASSERT_LT(redraws, 10000) << "the output never filled";
        type(session, "\x0c");
        ASSERT_TRUE(waitForProcess(
            session.game, [](pid_t pid) { return blockedInWrite(pid) || inUntimedWait(pid); }));
    }
    kill(session.game, SIGINT);
    EXPECT_TRUE(waitForProcess(session.game, gone, 10)) << "ended before the link drained";
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    EXPECT_TRUE(WIFSIGNALED(session.status) && WTERMSIG(session.status) == SIGINT);
    EXPECT_TRUE(cursorVisible(session));
    EXPECT_TRUE(backOnUserScreen(session));
}

// A game started, once it has asked the terminal its first question (the
// device attributes), which the harness does not answer by itself.
void startAndWaitForTheQuestion(TerminalSession& session) {
    startSession(session, gameCommand());
    ASSERT_GT(session.game, 0);
    ASSERT_TRUE(
        waitUntil(session, [&] { return session.output.find("\x1b[c") != std::string::npos; }));
}

// Ctrl-C before the terminal answered the game's first question (a
// terminal far away): the answer, still on its way, must not reach the
// shell after the game.
TEST(DueAnswer, AnAnswerStillOnItsWayAtCtrlCIsNotLeftForTheShell) {
    TerminalSession session;
    ASSERT_NO_FATAL_FAILURE(startAndWaitForTheQuestion(session));
    type(session, "\x03");
    ASSERT_TRUE(waitUntil(session, [&] { return inTimedWait(session.game); }))
        << "the game should wait for the answer it is owed: " << currentSystemCall(session.game);
    type(session, "\x1b[?62;22c");
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    EXPECT_EQ(session.spilledBytes, 0) << "the answer went to the shell";
    EXPECT_TRUE(sameSettings(session.before, session.latest));
    closeSession(session);
}

// Until `done`: was the game seen waiting with a timeout, as for an
// answer, twice running? A wait that returns at once is no such wait.
bool seenWaitingUntil(TerminalSession& session, const std::function<bool()>& done) {
    bool seen = false;
    bool waitingBefore = false;
    const bool reached = waitUntil(session, [&] {
        if (done()) {
            return true;
        }
        const bool waiting = inTimedWait(session.game);
        seen = seen || (waiting && waitingBefore);
        waitingBefore = waiting;
        return false;
    });
    EXPECT_TRUE(reached) << "the game did not get there";
    return seen;
}

bool seenWaitingUntilItEnds(TerminalSession& session) {
    return seenWaitingUntil(session, [&] { return session.state == JobState::Ended; });
}

// A terminal that never answers (the harness answers nothing): once its
// question is a second old no answer is coming, and Ctrl-C ends the game
// without a wait for one.
TEST(DueAnswer, ASilentTerminalIsNotWaitedForOnceItsQuestionIsOld) {
    TerminalSession session;
    ASSERT_NO_FATAL_FAILURE(startAndWaitForTheQuestion(session));
    // The question's age is the state that matters here, and only time makes it.
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitUntilParked(session));
    ASSERT_TRUE(waitUntil(session, [&] {
        return std::chrono::steady_clock::now() - asked > std::chrono::milliseconds(1100);
    }));
    type(session, "\x03");
    EXPECT_FALSE(seenWaitingUntilItEnds(session)) << "the game waited for an answer long overdue";
    EXPECT_TRUE(WIFSIGNALED(session.status) && WTERMSIG(session.status) == SIGINT);
    EXPECT_TRUE(sameSettings(session.before, session.latest));
    closeSession(session);
}

// A terminal that answers at once, and Ctrl-C typed right behind the
// answer, before the game has read it: the answer must still be read, not
// thrown away with the queue and then waited for. The way out asks again
// once the modes are off, and the terminal answers that too.
TEST(DueAnswer, CtrlCRightBehindTheAnswerDoesNotLoseIt) {
    TerminalSession session;
    ASSERT_NO_FATAL_FAILURE(startAndWaitForTheQuestion(session));
    const size_t from = session.output.size();
    type(session, "\x1b[?62;22c\x03");
    EXPECT_FALSE(seenWaitingUntil(session, [&] {
        return session.output.find("\x1b[c", from) != std::string::npos ||
               session.state == JobState::Ended;
    })) << "the game waited for an answer it had been sent";
    type(session, "\x1b[?62;22c");
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    EXPECT_EQ(session.spilledBytes, 0);
    EXPECT_TRUE(sameSettings(session.before, session.latest));
    closeSession(session);
}

} // namespace
