// Every way out of the game gives the terminal back.
#include "play_fixture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <string>

namespace {

// Ctrl-C ends the game on every platform: on POSIX it dies of SIGINT; the
// Windows build, played under Wine, exits with the low byte of Windows'
// STATUS_CONTROL_C_EXIT.
bool endedByCtrlC(int status) {
    constexpr int windowsControlCExit = 0xC000013A & 0xff;
    return (WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) ||
           (WIFEXITED(status) && WEXITSTATUS(status) == windowsControlCExit);
}

TEST_F(Play, CtrlCEndsTheGameAndGivesTheTerminalBack) {
    waitForTheStartingRest();
    type(session, arrowDown);
    type(session, "\x03");
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    EXPECT_TRUE(endedByCtrlC(session.status)) << "status " << session.status;
    EXPECT_TRUE(sameSettings(session.before, session.latest))
        << describeSettings(session.before) << " became " << describeSettings(session.latest);
    EXPECT_TRUE(cursorVisible(session));
    EXPECT_TRUE(backOnUserScreen(session));
    EXPECT_EQ(session.spilledBytes, 0);
}

struct WayOut {
    const char* name;
    const char* keys; // typed, or
    int signal;       // sent from outside
    int expectedSignal;
};

void PrintTo(const WayOut& w, std::ostream* os) {
    *os << w.name;
}

class Leaving : public Play, public ::testing::WithParamInterface<WayOut> {};

TEST_P(Leaving, RestoresTheTerminalAndDiesOfTheSignal) {
    const WayOut& way = GetParam();
    waitForTheStartingRest();
    // Keys typed during the game must not spill into the shell. Wait until
    // the game has seen this one: bytes still on their way through the
    // terminal when the game ends would reach the shell with any program.
    type(session, arrowDown);
    ASSERT_NE(waitForFrame(session, framesSoFar(), [](const Frame& f) { return f.row > 1; }),
              nullptr);
    if (way.keys != nullptr) {
        type(session, way.keys);
    } else {
        kill(session.game, way.signal);
    }
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    ASSERT_TRUE(WIFSIGNALED(session.status)) << "status " << session.status;
    EXPECT_EQ(WTERMSIG(session.status), way.expectedSignal);
    EXPECT_TRUE(sameSettings(session.before, session.latest))
        << describeSettings(session.before) << " became " << describeSettings(session.latest);
    EXPECT_TRUE(cursorVisible(session));
    EXPECT_TRUE(backOnUserScreen(session));
    EXPECT_EQ(session.spilledBytes, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, Leaving,
                         ::testing::Values(WayOut{"CtrlC", "\x03", 0, SIGINT},
                                           WayOut{"CtrlBackslash", "\x1c", 0, SIGQUIT},
                                           WayOut{"Term", nullptr, SIGTERM, SIGTERM},
                                           WayOut{"Hangup", nullptr, SIGHUP, SIGHUP},
                                           WayOut{"Quit", nullptr, SIGQUIT, SIGQUIT},
                                           WayOut{"Segfault", nullptr, SIGSEGV, SIGSEGV},
                                           WayOut{"Abort", nullptr, SIGABRT, SIGABRT},
                                           // Signals a program seldom thinks of,
                                           // each of which ends it all the same.
                                           WayOut{"User1", nullptr, SIGUSR1, SIGUSR1},
                                           WayOut{"User2", nullptr, SIGUSR2, SIGUSR2},
                                           WayOut{"Alarm", nullptr, SIGALRM, SIGALRM},
                                           WayOut{"VirtualAlarm", nullptr, SIGVTALRM, SIGVTALRM},
                                           WayOut{"Profiling", nullptr, SIGPROF, SIGPROF},
                                           WayOut{"CpuLimit", nullptr, SIGXCPU, SIGXCPU},
                                           WayOut{"FileSizeLimit", nullptr, SIGXFSZ, SIGXFSZ},
                                           WayOut{"BadSystemCall", nullptr, SIGSYS, SIGSYS},
                                           WayOut{"InputOutput", nullptr, SIGIO, SIGIO},
                                           WayOut{"PowerFailure", nullptr, SIGPWR, SIGPWR},
                                           WayOut{"StackFault", nullptr, SIGSTKFLT, SIGSTKFLT},
                                           WayOut{"FirstRealTime", nullptr, SIGRTMIN, SIGRTMIN},
                                           WayOut{"LastRealTime", nullptr, SIGRTMAX, SIGRTMAX}),
                         [](const ::testing::TestParamInfo<WayOut>& tested) {
                             return std::string(tested.param.name);
                         });

TEST(BrokenPipe, AClosedOutputEndsTheGameWithAMessageAndTheTerminalBack) {
    // labirint | head -n 3: the game's frames go into a pipe whose reader
    // leaves after three lines; the keys still come from the terminal.
    TerminalSession session;
    startSession(
        session,
        gameInShell("/bin/bash", R"("$0" "$@" | head -n 3 >/dev/null; exit "${PIPESTATUS[0]}")"));
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    EXPECT_TRUE(WIFEXITED(session.status) && WEXITSTATUS(session.status) == 1)
        << "status " << session.status;
    EXPECT_NE(session.output.find("labirint: "), std::string::npos)
        << "a one-line message on standard error";
    EXPECT_TRUE(sameSettings(session.before, session.latest))
        << describeSettings(session.before) << " became " << describeSettings(session.latest);
    closeSession(session);
}

// Input that has ended cannot steer the game again: standard input at its
// end (</dev/null) with the frames on a terminal. The player steps left
// once, as with no key, and then the game, which nothing could change any
// more, ends with a message and gives the terminal back.
TEST(EndedInput, TheGameStepsLeftOnceThenEndsWithAMessage) {
    TerminalSession session;
    startSession(session, gameInShell("/bin/sh", R"(exec "$0" "$@" </dev/null)"));
    ASSERT_GT(session.game, 0);
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    ASSERT_TRUE(WIFEXITED(session.status)) << "status " << session.status;
    EXPECT_EQ(WEXITSTATUS(session.status), 1);
    ASSERT_FALSE(session.reader.frames.empty());
    for (const Frame& frame : session.reader.frames) {
        EXPECT_EQ(frame.row, 1);
        EXPECT_GE(frame.column, 1);
    }
    EXPECT_EQ(session.reader.frames.back().column, 1);
    // The message is the only thing on the user's screen, on its first line.
    const std::vector<std::string> lines = screenLines(session.reader);
    const std::string message = "labirint: the input has ended and nothing can change";
    std::vector<std::string> expected(lines.size(), std::string(TerminalSize{}.columns, ' '));
    expected[0].replace(0, message.size(), message);
    EXPECT_EQ(lines, expected);
    EXPECT_FALSE(onAlternateScreen(session.reader));
    EXPECT_TRUE(cursorVisible(session));
    EXPECT_TRUE(sameSettings(session.before, session.latest));
    closeSession(session);
}

} // namespace
