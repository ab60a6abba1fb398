// The maze in colour, as a player sees it on a terminal that shows colour:
// each cell in its look on the game's screen, as "@" moves, and in the won
// frame kept on the user's screen, with the shell's text after it in the
// terminal's own look; and the maze plain where the user or the terminal's
// name asks for no colour.
#include "play_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The looks the maze is drawn in, by glyph, in the letters of
// screenLooks(); every other cell, the score line's too, is in the
// terminal's own look.
struct GlyphLook {
    char glyph;
    char look;
};

const GlyphLook mazeLooks[] = {
    {'#', 'M'}, // a wall: magenta, bold
    {'.', 'R'}, // a dot: red, bold
    {'@', 'D'}, // the player: bold, in the terminal's own colour
    {' ', 'd'}, // the floor
};
constexpr char ownLook = 'd';
constexpr char noLookKnown = '!'; // never one of screenLooks()'s letters

char mazeLook(char glyph) {
    const GlyphLook* const end = std::end(mazeLooks);
    const GlyphLook* const found = std::find_if(
        std::begin(mazeLooks), end, [&](const GlyphLook& known) { return known.glyph == glyph; });
    return found == end ? noLookKnown : found->look;
}

// The looks a screen should have: the maze in its top rows in the maze's
// looks, or with `colour` false plain, and every other cell, blanks erased
// beside the maze and below it included, in the terminal's own look.
std::vector<std::string> expectedLooks(const ScreenReader& reader, bool colour) {
    const std::vector<std::string> lines = screenLines(reader);
    std::vector<std::string> looks = screenLooks(reader);
    for (size_t row = 0; row < lines.size(); ++row) {
        for (size_t column = 0; column < lines[row].size(); ++column) {
            const char glyph = lines[row][column];
            char& look = looks[row][column];
            look = colour && row < mazeRows && column < mazeColumns ? mazeLook(glyph) : ownLook;
        }
    }
    return looks;
}

void expectTheScreenInTheGamesLooks(const ScreenReader& reader, bool colour = true) {
    EXPECT_EQ(screenLooks(reader), expectedLooks(reader, colour))
        << "the screen's looks, in screenLooks()'s letters";
}

using Colours = Play;

// The first frame is drawn whole, on a screen the test knows nothing of;
// the step left after it, as changed cells.
TEST_F(Colours, TheFirstFrameAndTheStepAfterItShowEachCellInItsLook) {
    ASSERT_TRUE(waitUntil(session, [&] { return !firstUpdate(session.output).empty(); }));
    ScreenReader first;
    openScreen(first, {});
    feedScreen(first, firstUpdate(session.output));
    Frame shown;
    ASSERT_TRUE(frameOnScreen(first, shown));
    std::vector<std::string> expected = firstMaze();
    expected[1][1] = ' ';
    expected[1][2] = '@';
    ASSERT_EQ(shown.rows, expected) << "walls, dots, floor and the player, all to be seen";
    expectTheScreenInTheGamesLooks(first);

    waitForTheStartingRest();
    expectTheScreenInTheGamesLooks(session.reader);
}

TEST_F(Colours, TheCellThePlayerLeavesTakesTheFloorsLookAndTheNextThePlayers) {
    waitForTheStartingRest();
    const struct {
        const char* arrow;
        int row;
        int column;
    } moves[] = {
        {arrowRight, 1, 26}, // along the floor, onto a dot
        {arrowDown, 4, 26},  // from a dot eaten over three more
        {arrowLeft, 4, 1},   // over dots, then floor
    };
    int row = 1;
    int column = 1;
    for (const auto& move : moves) {
        SCOPED_TRACE("to row " + std::to_string(move.row) + ", column " +
                     std::to_string(move.column));
        type(session, move.arrow);
        ASSERT_NE(waitForFrame(
                      session, framesSoFar(),
                      [&](const Frame& f) { return f.row == move.row && f.column == move.column; }),
                  nullptr);
        ASSERT_TRUE(waitUntilParked(session));
        const std::vector<std::string> looks = screenLooks(session.reader);
        EXPECT_EQ(looks[row][column], mazeLook(' ')) << "where the player was";
        EXPECT_EQ(looks[move.row][move.column], mazeLook('@')) << "where the player is";
        expectTheScreenInTheGamesLooks(session.reader);
        row = move.row;
        column = move.column;
    }
}

// What the environment says: no colour where the user asks for none
// (NO_COLOR not empty) or where TERM names a terminal that has none.
struct Asked {
    const char* name;
    const char* environment; // as `env` takes it
    bool colour;
};

void PrintTo(const Asked& asked, std::ostream* os) {
    *os << asked.name;
}

class ColoursAsked : public Play, public ::testing::WithParamInterface<Asked> {
  protected:
    void SetUp() override {
        const Asked& environment = GetParam();
        const std::string script =
            std::string("exec env ") + environment.environment + R"( "$0" "$@")";
        startSession(session, gameInShell("/bin/sh", script));
        ASSERT_GT(session.game, 0) << "the game did not start";
    }
};

TEST_P(ColoursAsked, TheMazeShowsInColourOrPlain) {
    const Frame* rest = parkedFrame();
    ASSERT_NE(rest, nullptr) << "the maze shows";
    EXPECT_EQ(rest->row, 1);
    EXPECT_EQ(rest->column, 1);
    const Asked& environment = GetParam();
    expectTheScreenInTheGamesLooks(session.reader, environment.colour);
}

const Asked asked[] = {
    {"NoColour", "NO_COLOR=1", false},       {"EmptyNoColour", "NO_COLOR=", true},
    {"Vt100", "TERM=vt100", false},          {"Vt220", "TERM=vt220", false},
    {"XtermMono", "TERM=xterm-mono", false}, {"Xterm256Colours", "TERM=xterm-256color", true},
};

INSTANTIATE_TEST_SUITE_P(Environment, ColoursAsked, ::testing::ValuesIn(asked),
                         [](const ::testing::TestParamInfo<Asked>& tested) {
                             return std::string(tested.param.name);
                         });

// The won frame stays on the user's screen in its colours, written by the
// way out a key at the prompt takes, or by the handler of Ctrl-C's signal,
// whatever look the user's terminal was in when the game began (a shell
// that left it underlined, say); what the shell writes after it is in the
// terminal's own look.
struct Leaving {
    const char* name;
    const char* key;
    // Read in SetUp, through GetParam().
    // cppcheck-suppress unusedStructMember
    const char* userLook; // written before the game starts, as printf's format
};

void PrintTo(const Leaving& leaving, std::ostream* os) {
    *os << leaving.name;
}

class ColoursKept : public Play, public ::testing::WithParamInterface<Leaving> {
  protected:
    void SetUp() override {
        std::vector<std::string> command = {"/bin/sh", "-c", R"(printf "$0"; exec "$@")",
                                            GetParam().userLook};
        const std::vector<std::string> game = gameCommand();
        command.insert(command.end(), game.begin(), game.end());
        startSession(session, command);
        ASSERT_GT(session.game, 0) << "the game did not start";
    }
};

TEST_P(ColoursKept, TheWonFrameStaysInColourAndTheShellsTextAfterItIsPlain) {
    Frame won;
    ASSERT_NO_FATAL_FAILURE(winToThePrompt(won));
    const Leaving& leaving = GetParam();
    type(session, leaving.key);
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    ASSERT_FALSE(onAlternateScreen(session.reader));
    Frame kept;
    ASSERT_TRUE(frameOnScreen(session.reader, kept)) << "the won frame stays";
    EXPECT_EQ(kept.rows, won.rows);
    const std::string shellText = "user$ ls";
    writeAsAnotherProgram(session, shellText);
    ASSERT_TRUE(waitUntil(session, [&] {
        const std::vector<std::string> lines = screenLines(session.reader);
        return std::any_of(lines.begin() + mazeRows, lines.end(), [&](const std::string& line) {
            return line.find(shellText) != std::string::npos;
        });
    }));
    expectTheScreenInTheGamesLooks(session.reader);
}

const Leaving leavings[] = {
    {"AKeyAtThePrompt", "x", ""},
    {"CtrlCAtThePrompt", "\x03", ""},
    {"AKeyAfterTheUserLeftItUnderlined", "x", "\\033[4m"},
    {"CtrlCAfterTheUserLeftItUnderlined", "\x03", "\\033[4m"},
};

INSTANTIATE_TEST_SUITE_P(Won, ColoursKept, ::testing::ValuesIn(leavings),
                         [](const ::testing::TestParamInfo<Leaving>& tested) {
                             return std::string(tested.param.name);
                         });

} // namespace
