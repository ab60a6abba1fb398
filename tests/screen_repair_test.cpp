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

// Another program's pen (red, reverse video) stays in force for whatever
// is written next: the redraw must set the look of every cell it draws, the
// terminal's own ones included.
TEST_F(ScreenRepair,
       CtrlLDrawsEveryCellInItsOwnLookWithTheCursorHiddenAfterAnotherProgramsColours) {
    waitForTheStartingRest();
    const Frame resting = session.reader.frames.back();
    const std::vector<std::string> looks = screenLooks(session.reader);
    writeAsAnotherProgram(session, "\x1b[31;7m Mesaj de la alt program \x1b[?25h");
    ASSERT_TRUE(waitUntil(session, [&] { return cursorVisible(session); }));
    ASSERT_NE(screenLooks(session.reader), looks);
    const size_t from = session.output.size();
    type(session, "\x0c");
    ASSERT_TRUE(waitUntil(session, [&] { return session.output.find(wholeFrame, from) != npos; }));
    ASSERT_TRUE(waitUntilParked(session));
    EXPECT_EQ(screenLines(session.reader), screenWith(resting, TerminalSize{}));
    EXPECT_EQ(screenLooks(session.reader), looks) << "as before the other program wrote";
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

// Character sets and left and right margins an earlier program left, before
// the game or while it runs (`cat` of a binary file often leaves DEC line
// drawing in G0, which shows "Scor" as other glyphs): the first frame is
// drawn plain all the same, and so is the redraw asked for with Ctrl-L.
struct LeftBehind {
    const char* name;
    std::string bytes;
};

void PrintTo(const LeftBehind& left, std::ostream* os) {
    *os << left.name;
}

// `bytes` as the octal escapes of a shell's printf format.
std::string printfFormat(const std::string& bytes) {
    std::string format;
    for (const unsigned char byte : bytes) {
        const char digits[] = {'\\', static_cast<char>('0' + (byte >> 6)),
                               static_cast<char>('0' + ((byte >> 3) & 7)),
                               static_cast<char>('0' + (byte & 7))};
        format.append(digits, sizeof digits);
    }
    return format;
}

class ModesLeftBehind : public Play, public ::testing::WithParamInterface<LeftBehind> {
  protected:
    void SetUp() override {
        const LeftBehind& left = GetParam();
        const std::string script = "printf '" + printfFormat(left.bytes) + R"('; exec "$0" "$@")";
        startSession(session, gameInShell("/bin/sh", script));
        ASSERT_GT(session.game, 0) << "the game did not start";
    }
};

TEST_P(ModesLeftBehind, TheFirstFrameAndCtrlLDrawTheStockMaze) {
    ASSERT_TRUE(waitUntilParked(session));
    Frame expected;
    expected.rows = firstMaze();
    expected.rows[1][2] = ' ';
    expected.rows[1][1] = '@';
    expected.score = 0;
    EXPECT_EQ(screenLines(session.reader), screenWith(expected, TerminalSize{}));
    const LeftBehind& left = GetParam();
    writeAsAnotherProgram(session, left.bytes);
    const size_t from = session.output.size();
    type(session, "\x0c");
    ASSERT_TRUE(waitUntil(session, [&] { return session.output.find(wholeFrame, from) != npos; }));
    ASSERT_TRUE(waitUntilParked(session));
    EXPECT_EQ(screenLines(session.reader), screenWith(expected, TerminalSize{}));
}

const LeftBehind leftBehinds[] = {
    {"LineDrawingInG0", "\x1b(0"},
    {"LineDrawingInG1ShiftedIn", "\x1b)0\x0e"},
    {"LeftAndRightMargins", "\x1b[?69h\x1b[5;20s"},
};

INSTANTIATE_TEST_SUITE_P(Terminal, ModesLeftBehind, ::testing::ValuesIn(leftBehinds),
                         [](const ::testing::TestParamInfo<LeftBehind>& tested) {
                             return std::string(tested.param.name);
                         });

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
