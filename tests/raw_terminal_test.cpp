// The game started on a terminal that an earlier program left raw, as after
// `stty raw -echo` or a program that crashed in raw mode, or converting
// case, as after `stty olcuc iuclc xcase`: it sets what it relies on, and
// gives back exactly what it found.
#include "play_fixture.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

namespace {

// What `stty raw -echo` makes of a new terminal's settings.
termios newSettings() {
    int master = -1;
    int slave = -1;
    termios settings = {};
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
        tcgetattr(slave, &settings);
        close(master);
        close(slave);
    }
    return settings;
}

// What `stty olcuc iuclc xcase` makes of a new terminal's settings.
termios upperCaseSettings() {
    termios settings = newSettings();
    settings.c_oflag |= OLCUC;
    settings.c_iflag |= IUCLC;
    settings.c_lflag |= XCASE;
    return settings;
}

termios rawSettings() {
    termios settings = newSettings();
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

// The won frame stays on the user's screen after the game, printed under
// the user's own settings: raw ones turn no line end into CR LF.
TEST_F(RawTerminal, TheWonFrameKeptOnTheUsersScreenIsStraight) {
    const termios raw = rawSettings();
    startSession(session, gameCommand(), {}, false, &raw);
    ASSERT_GT(session.game, 0) << "the game did not start";
    ASSERT_TRUE(playToWin(session));
    ASSERT_TRUE(
        waitUntil(session, [&] { return session.output.find(finalPrompt) != std::string::npos; }));
    ASSERT_TRUE(waitUntilParked(session));
    const Frame won = session.reader.frames.back();
    type(session, "x");
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    readAllWritten(session);
    const std::vector<std::string> lines = screenLines(session.reader);
    const auto first = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.compare(0, won.rows[1].size(), won.rows[1]) == 0;
    });
    ASSERT_TRUE(first != lines.end()) << "the won frame's second row starts no line";
    for (size_t row = 1; row < won.rows.size(); ++row) {
        const auto at = first + static_cast<std::ptrdiff_t>(row - 1);
        ASSERT_TRUE(at != lines.end());
        EXPECT_EQ(at->compare(0, won.rows[row].size(), won.rows[row]), 0)
            << "row " << row << " shows as '" << *at << "'";
    }
    EXPECT_TRUE(sameSettings(session.latest, raw)) << describeSettings(session.latest);
}

// Output upper-cased would turn the game's escapes into others (CSI ?1049H
// deletes lines of the user's screen), and input lower-cased the arrows'
// final letters into other keys.
TEST_F(RawTerminal, CaseConversionIsOffWhileTheGameRunsAndGivenBack) {
    const termios upperCase = upperCaseSettings();
    startSession(session, gameCommand(), {}, false, &upperCase);
    ASSERT_GT(session.game, 0) << "the game did not start";
    ASSERT_TRUE(sameSettings(session.before, upperCase)) << describeSettings(session.before);

    ASSERT_TRUE(waitUntilParked(session));
    EXPECT_TRUE(onAlternateScreen(session.reader));
    const Frame* still = frameShown(session);
    ASSERT_NE(still, nullptr) << "no maze on the screen";
    type(session, arrowDown);
    EXPECT_NE(waitForFrame(session, 0, [](const Frame& f) { return f.row == 4 && f.column == 1; }),
              nullptr)
        << "the arrows should steer";

    type(session, "\x03");
    ASSERT_TRUE(waitForJobState(session, JobState::Ended, 10)) << "Ctrl-C did not end the game";
    EXPECT_TRUE(sameSettings(session.latest, upperCase)) << describeSettings(session.latest);
    EXPECT_TRUE(backOnUserScreen(session));
}

// `kill -STOP`, then `bg`: the game, continued in the background, undoes
// its screen and modes from there, while the shell's settings, which
// convert case, are in force; its escapes must still reach the terminal
// as written.
TEST_F(RawTerminal, StoppedFromOutsideAndContinuedInTheBackgroundItLeavesItsScreen) {
    const termios upperCase = upperCaseSettings();
    startSession(session, gameCommand(), {}, false, &upperCase);
    ASSERT_GT(session.game, 0) << "the game did not start";
    ASSERT_TRUE(waitUntilParked(session));
    kill(session.game, SIGSTOP);
    ASSERT_TRUE(waitForJobState(session, JobState::Stopped));
    const size_t stoppedAt = session.output.size();
    resumeJob(session, false);
    // Upper-cased or not, the way back to the user's screen.
    ASSERT_TRUE(waitUntil(session, [&] {
        const std::string since = session.output.substr(stoppedAt);
        return since.find("\x1b[?1049l") != std::string::npos ||
               since.find("\x1b[?1049L") != std::string::npos;
    }));
    EXPECT_TRUE(backOnUserScreen(session));
    EXPECT_TRUE(cursorVisible(session));
    EXPECT_FALSE(mouseReported(session.reader));
    kill(session.game, SIGTERM);
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    EXPECT_TRUE(sameSettings(session.latest, upperCase)) << describeSettings(session.latest);
}

} // namespace
