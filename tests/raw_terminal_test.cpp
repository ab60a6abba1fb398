// The game started on a terminal that an earlier program left raw, as after
// `stty raw -echo` or a program that crashed in raw mode: it sets what it
// relies on, and gives back exactly what it found.
#include "play_fixture.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace {

// What `stty raw -echo` makes of a new terminal's settings.
termios rawSettings() {
    int master = -1;
    int slave = -1;
    termios settings = {};
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
        tcgetattr(slave, &settings);
        close(master);
        close(slave);
    }
    cfmakeraw(&settings);
    return settings;
}

class RawTerminal : public ::testing::Test {
  protected:
    void TearDown() override {
        closeSession(session);
    }
    TerminalSession session;
};

TEST_F(RawTerminal, TheMazeIsStraightAndCtrlCEndsTheGameLeavingTheTerminalRaw) {
    const termios raw = rawSettings();
    startSession(session, gameCommand(), {}, false, &raw);
    ASSERT_GT(session.game, 0) << "the game did not start";
    ASSERT_TRUE(sameSettings(session.before, raw)) << describeSettings(session.before);

    ASSERT_TRUE(waitUntilParked(session));
    Frame first;
    first.rows = firstMaze();
    first.score = 0;
    EXPECT_EQ(screenLines(session.reader), screenWith(first, TerminalSize{}));

    type(session, "\x03");
    ASSERT_TRUE(waitForJobState(session, JobState::Ended, 10)) << "Ctrl-C did not end the game";
    EXPECT_TRUE(WIFSIGNALED(session.status) && WTERMSIG(session.status) == SIGINT)
        << "status " << session.status;
    EXPECT_TRUE(sameSettings(session.latest, raw)) << describeSettings(session.latest);
}

} // namespace
