// The screen stays true when something behind the game's back changed it:
// a window shrunk and grown back between two frames, or another program's
// colours and cursor, which a redraw asked for with Ctrl-L repairs.
#include "play_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using ScreenRepair = Play;

const std::string wholeFrame = "\x1b[?2026h\x1b[H";
constexpr size_t npos = std::string::npos;

// Writes to the game's terminal as another program would, not through the
// game: a message, or what a crashed program leaves.
void writeAsAnotherProgram(const TerminalSession& session, const std::string& bytes) {
    const int other = open(ptsname(session.terminal), O_WRONLY | O_NOCTTY);
    ASSERT_GE(other, 0);
    EXPECT_EQ(write(other, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(other);
}

// Both sizes are taken before the game looks again: the size it reads is
// the one it knew, but the terminal cut its screen meanwhile.
TEST_F(ScreenRepair, AWindowShrunkAndGrownBackWhileRunningShowsTheWholeMaze) {
    const TerminalSize size;
    waitForTheStartingRest();
    type(session, arrowRight);
    ASSERT_NE(waitForFrame(session, framesSoFar(), [](const Frame& f) { return f.column >= 3; }),
              nullptr);
    resizeTerminal(session, {8, 20});
    resizeTerminal(session, size);
    ASSERT_TRUE(waitUntilParked(session));
    Frame expected;
    expected.rows = firstMaze();
    expected.rows[1] = "#" + std::string(25, ' ') + "@#";
    expected.score = 10;
    EXPECT_EQ(screenLines(session.reader), screenWith(expected, size));
}

TEST_F(ScreenRepair, CtrlLDrawsTheMazePlainWithTheCursorHiddenAfterAnotherProgramsColours) {
    waitForTheStartingRest();
    const Frame resting = session.reader.frames.back();
    writeAsAnotherProgram(session, "\x1b[31;7m Mesaj de la alt program \x1b[?25h");
    ASSERT_TRUE(waitUntil(session, [&] { return cursorVisible(session); }));
    ASSERT_GT(cellsNotPlain(session.reader), 0);
    const size_t from = session.output.size();
    type(session, "\x0c");
    ASSERT_TRUE(waitUntil(session, [&] { return session.output.find(wholeFrame, from) != npos; }));
    ASSERT_TRUE(waitUntilParked(session));
    EXPECT_EQ(screenLines(session.reader), screenWith(resting, TerminalSize{}));
    EXPECT_EQ(cellsNotPlain(session.reader), 0);
    EXPECT_FALSE(cursorVisible(session));
}

// What an earlier program may leave behind (a scroll region, as a killed
// progress bar does, origin mode, insert mode): a whole frame is drawn over
// the whole screen all the same, and the changed cells after it overwrite.
TEST_F(ScreenRepair, CtrlLAndTheMovesAfterItIgnoreAScrollRegionAndInsertMode) {
    waitForTheStartingRest();
    writeAsAnotherProgram(session, "\x1b[2;6r\x1b[?6h\x1b[4h");
    const size_t from = session.output.size();
    type(session, "\x0c");
    ASSERT_TRUE(waitUntil(session, [&] { return session.output.find(wholeFrame, from) != npos; }));
    ASSERT_TRUE(waitUntilParked(session));
    Frame expected;
    expected.rows = firstMaze();
    expected.rows[1][2] = ' ';
    expected.rows[1][1] = '@';
    expected.score = 0;
    EXPECT_EQ(screenLines(session.reader), screenWith(expected, TerminalSize{}));
    type(session, arrowDown);
    ASSERT_TRUE(waitUntilParked(session));
    expected.rows[1][1] = ' ';
    expected.rows[4][1] = '@';
    EXPECT_EQ(screenLines(session.reader), screenWith(expected, TerminalSize{}));
}

// A reset (tmux's send-keys -R, kitty's Ctrl+Shift+Delete) leaves the
// terminal on the user's screen, as written here: the screen left without
// a cursor put back, then the reset. The redraw takes the game's again, by
// 1047, which saves no cursor, or by 1049 where the terminal says it knows
// no 1047, as kitty does (and there 1049 saves none on the game's screen).
struct Switch {
    const char* name;
    std::string answer; // to the question whether the terminal knows 1047
    std::string sent;
};

void PrintTo(const Switch& s, std::ostream* os) {
    *os << s.name;
}

class AfterAReset : public Play, public ::testing::WithParamInterface<Switch> {};

TEST_P(AfterAReset, CtrlLDrawsOnTheGamesScreenAgain) {
    const Switch& screenSwitch = GetParam();
    type(session, screenSwitch.answer);
    waitForTheStartingRest();
    const Frame resting = session.reader.frames.back();
    writeAsAnotherProgram(session, "\x1b[?1047l\x1b"
                                   "c");
    ASSERT_TRUE(waitUntil(session, [&] { return !onAlternateScreen(session.reader); }));
    const size_t from = session.output.size();
    type(session, "\x0c");
    ASSERT_TRUE(waitUntil(session, [&] { return session.output.find(wholeFrame, from) != npos; }));
    ASSERT_TRUE(waitUntilParked(session));
    const std::string redraw = session.output.substr(from);
    EXPECT_LT(redraw.find(screenSwitch.sent), redraw.find(wholeFrame));
    EXPECT_TRUE(onAlternateScreen(session.reader));
    EXPECT_EQ(screenLines(session.reader), screenWith(resting, TerminalSize{}));
    EXPECT_FALSE(cursorVisible(session));
}

const Switch switches[] = {
    {"By1047", "", "\x1b[?1047h"},
    {"By1049WhereNo1047", "\x1b[?1007;0$y\x1b[?1047;0$y\x1b[?62;c", "\x1b[?1049h"},
};

INSTANTIATE_TEST_SUITE_P(Terminal, AfterAReset, ::testing::ValuesIn(switches),
                         [](const ::testing::TestParamInfo<Switch>& tested) {
                             return std::string(tested.param.name);
                         });

// Taking its screen again on a redraw, the game must not save its own
// cursor over the user's, which the way out puts back.
class ScreenRepairWayOut : public ::testing::Test {
  protected:
    void TearDown() override {
        closeSession(session);
    }
    TerminalSession session;
};

TEST_F(ScreenRepairWayOut, TheUsersCursorIsBackWhereItWasAfterRedraws) {
    const std::string userPrompt = "user$ ";
    std::vector<std::string> command = {"/bin/sh", "-c", "printf '" + userPrompt + "'; exec \"$@\"",
                                        "sh"};
    const std::vector<std::string> game = gameCommand();
    command.insert(command.end(), game.begin(), game.end());
    startSession(session, command);
    ASSERT_GT(session.game, 0);
    ASSERT_TRUE(waitUntilParked(session));
    ASSERT_NE(frameShown(session), nullptr);
    for (int redraw = 0; redraw < 2; ++redraw) {
        const size_t from = session.output.size();
        type(session, "\x0c");
        ASSERT_TRUE(
            waitUntil(session, [&] { return session.output.find(wholeFrame, from) != npos; }));
        ASSERT_TRUE(waitUntilParked(session));
    }
    type(session, "\x03");
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    EXPECT_TRUE(backOnUserScreen(session));
    EXPECT_EQ(cursorPosition(session.reader),
              std::make_pair(0, static_cast<int>(userPrompt.size())));
}

} // namespace
