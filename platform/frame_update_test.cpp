// What a frame sends to a terminal that understands escape sequences.
#include "frame_update.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using platform::Colour;
using platform::Frame;
using platform::Look;

// Looks by letter, one for each byte of a frame's text: '-' the terminal's
// own, 'w' bold blue, 'd' red, 'p' bold (a wall's, a dot's and the
// player's, as they might be).
Look lookOf(char letter) {
    switch (letter) {
    case 'w':
        return {Colour::Blue, true};
    case 'd':
        return {Colour::Red, false};
    case 'p':
        return {Colour::Default, true};
    default:
        return {};
    }
}

// `text` with the looks spelled in `looks` (letters past its end, and line
// ends, are the terminal's own): all in the terminal's own when empty.
Frame frameOf(const std::string& text, const std::string& looks = "") {
    Frame frame;
    for (size_t i = 0; i < text.size(); ++i) {
        platform::appendCells(frame, text.substr(i, 1), lookOf(i < looks.size() ? looks[i] : '-'));
    }
    return frame;
}

const std::string start = "\x1b[?2026h";
const std::string end = "\x1b[?2026l";
const std::string home = "\x1b[H";
const std::string clearLine = "\x1b[K";
const std::string clearBelow = "\x1b[J";

struct Replacement {
    const char* name;
    std::string previous;
    bool known;      // false: nothing is known of the screen
    int screenLines; // 0: not known
    std::string frame;
    std::string under;
    std::string expected; // between the start and end marks; "" when nothing is sent
    std::string previousLooks{};
    std::string frameLooks{};
};

const std::string bold = "\x1b[1m";
const std::string own = "\x1b[m";

const Replacement replacements[] = {
    {"FirstFrameClearsEveryLineAndBelow", "", false, 0, "ab\ncd\n", "",
     home + clearLine + "ab\n" + clearLine + "cd\n" + clearBelow},
    {"UnknownScreenIsClearedWhateverItHeld", "ab\ncd\n", false, 0, "ab\n", "",
     home + clearLine + "ab\n" + clearBelow},
    {"APromptGoesUnderAWholeFrame", "", false, 0, "ab\n", "Press",
     home + clearLine + "ab\n" + clearBelow + "Press"},
    {"AFrameAsTallAsTheScreenEndsWithoutALineEnd", "", false, 2, "ab\ncd\n", "",
     home + clearLine + "ab\n" + clearLine + "cd"},
    {"OneLineOnOneLineScreen", "", false, 1, "Ter\n", "", home + clearLine + "Ter"},
    {"NothingChangedSendsNothing", "ab\ncd\n", true, 0, "ab\ncd\n", "", ""},
    {"OneCell", "ab\ncd\n", true, 0, "ab\ncx\n", "", "\x1b[2;2Hx"},
    {"AStepIsOneRunOfTwoGlyphs", "#@ .#\n", true, 0, "# @.#\n", "", "\x1b[1;2H @"},
    {"AStepDownIsTwoRuns", "#@#\n# #\n", true, 0, "# #\n#@#\n", "", "\x1b[1;2H \x1b[2;2H@"},
    {"TheFirstColumnNeedsNoColumn", "ab\n", true, 0, "xb\n", "", "\x1b[1Hx"},
    {"ASmallGapIsWrittenOver", "abcdef\n", true, 0, "xbcdey\n", "", "\x1b[1Hxbcdey"},
    {"ALargeGapIsJumped", "abcdefghij\n", true, 0, "xbcdefghiy\n", "", "\x1b[1Hx\x1b[1;10Hy"},
    {"TheScoreGrowsADigit", "Scor: 90\n", true, 0, "Scor: 100\n", "", "\x1b[1;7H100"},
    {"OnlyTheScoresChangedDigits", "Scor: 110\n", true, 0, "Scor: 120\n", "", "\x1b[1;8H2"},
    {"AShorterLineErasesTheRest", "abcd\n", true, 0, "ab\n", "", "\x1b[1;3H" + clearLine},
    {"ALineGoneIsErased", "ab\ncd\n", true, 0, "ab\n", "", "\x1b[2H" + clearLine},
    {"APromptUnderAKnownFrame", "ab\n", true, 0, "ab\n", "Press", "\x1b[2H" + clearLine + "Press"},
    // Every write leaves the terminal in its own look, and starts from it.
    {"AWholeFrameSendsEachLookWhereItChanges", "", false, 0, "##.\n.@\n", "Press",
     home + clearLine + "\x1b[1;34m##\x1b[0;31m." + own + "\n" + clearLine + "\x1b[31m.\x1b[0;1m@" +
         own + "\n" + clearBelow + "Press",
     "", "wwd-dp-"},
    {"AStepRightIsTheFloorThenThePlayer", "#@ .#\n", true, 0, "# @.#\n", "",
     "\x1b[1;2H " + bold + "@" + own, "wp-dw", "w-pdw"},
    {"AStepLeftIsThePlayerThenTheFloor", "# @.#\n", true, 0, "#@ .#\n", "",
     "\x1b[1;2H" + bold + "@" + own + " ", "w-pdw", "wp-dw"},
    {"ALookAloneChanged", "ab\n", true, 0, "ab\n", "", "\x1b[1;2H\x1b[31mb" + own, "", "-d"},
    {"OneLookAcrossTwoRuns", "a.........b\n", true, 0, "x.........y\n", "",
     "\x1b[1H\x1b[31mx\x1b[1;11Hy" + own, "ddddddddddd", "ddddddddddd"},
    {"AnEraseIsInTheOwnLook", "ab.\nxy\n", true, 0, "a.\nxy\n", "",
     "\x1b[1;2H\x1b[31m." + own + "\x1b[1;3H" + clearLine, "---", "-d"},
    {"TheOwnLookBeforeThePrompt", "@\n", true, 0, "@\n", "Press", "\x1b[2H" + clearLine + "Press",
     "p", "p"},
};

void PrintTo(const Replacement& r, std::ostream* os) {
    *os << r.name;
}

class FrameUpdate : public ::testing::TestWithParam<Replacement> {};

TEST_P(FrameUpdate, SendsOnlyWhatChanged) {
    const Replacement& r = GetParam();
    std::string bytes;
    const Frame frame = frameOf(r.frame, r.frameLooks);
    platform::composeFrameUpdate(frameOf(r.previous, r.previousLooks), r.known, frame, r.under,
                                 bytes, r.screenLines);
    EXPECT_EQ(bytes, r.expected.empty() ? "" : start + r.expected + end);
    // Once this frame is known to be on screen, the same again sends nothing.
    platform::composeFrameUpdate(frame, true, frame, "", bytes);
    EXPECT_EQ(bytes, "");
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameUpdate, ::testing::ValuesIn(replacements),
                         [](const ::testing::TestParamInfo<Replacement>& tested) {
                             return std::string(tested.param.name);
                         });

struct Fit {
    int columns;
    int lines;
    const char* fitted;
};

TEST(FitFrame, CutsEveryLineToTheScreenAndDropsLinesBelowIt) {
    const Fit fits[] = {{0, 0, "Terminal prea mic (28x11)\nab\n"},
                        {20, 2, "Terminal prea mic (2\nab\n"},
                        {1, 1, "T\n"},
                        {30, 1, "Terminal prea mic (28x11)\n"},
                        {5, 0, "Termi\nab\n"}};
    Frame fitted;
    for (const Fit& fit : fits) {
        platform::fitFrame(frameOf("Terminal prea mic (28x11)\nab\n"), fit.columns, fit.lines, true,
                           fitted);
        EXPECT_EQ(fitted.text, fit.fitted) << fit.columns << "x" << fit.lines;
        EXPECT_EQ(fitted.looks.size(), fitted.text.size());
    }
}

TEST(FitFrame, KeepsTheLooksOfTheCellsItKeepsOrNoneWithoutColour) {
    const Frame frame = frameOf("#.@#\n#..#\n", "wdpw-wddw-");
    Frame fitted;
    platform::fitFrame(frame, 3, 1, true, fitted);
    EXPECT_EQ(fitted.text, "#.@\n");
    EXPECT_TRUE(fitted.looks == frameOf("#.@\n", "wdp").looks);
    platform::fitFrame(frame, 0, 0, false, fitted);
    EXPECT_EQ(fitted.text, frame.text);
    EXPECT_TRUE(fitted.looks == frameOf(frame.text).looks) << "a look without colour";
}

// The won frame on the user's screen, printed in whatever look the user's
// terminal was in: from the terminal's own look, its looks, then the
// terminal's own for the shell's next text; no escape at all for a frame
// without looks.
TEST(KeptFrame, EndsInTheTerminalsOwnLook) {
    struct Kept {
        const char* text;
        const char* looks;
        std::string bytes;
    };
    const Kept cases[] = {
        {"#.\nScor: 0\n", "", "#.\nScor: 0\n"},
        {"#.\nScor: 0\n", "wd", "\x1b[m\x1b[1;34m#\x1b[0;31m.\n\x1b[mScor: 0\n"},
        {"#@\n", "wp", "\x1b[m\x1b[1;34m#\x1b[0;1m@\n\x1b[m"},
        {"ab\n", "-p", "\x1b[ma\x1b[1mb\n\x1b[m"},
    };
    std::string bytes;
    for (const Kept& kept : cases) {
        platform::composeKeptFrame(frameOf(kept.text, kept.looks), bytes);
        EXPECT_EQ(bytes, kept.bytes) << kept.text << " in " << kept.looks;
    }
}

TEST(ColourWanted, UnlessTheUserOrTheTerminalSaysNoColour) {
    struct Environment {
        const char* noColour;
        const char* terminal;
        bool colour;
    };
    const Environment cases[] = {
        {nullptr, "xterm-256color", true}, {"", "xterm", true},   // set but empty: no wish
        {"1", "xterm-256color", false},    {"0", "xterm", false}, // any text at all
        {nullptr, "vt100", false},         {nullptr, "vt220", false},
        {nullptr, "vt52", false},          {nullptr, "vte-256color", true}, // VTE, not a VT
        {nullptr, "vt100-color", true},    {nullptr, "xterm-mono", false},
        {nullptr, "linux-m", false},       {nullptr, "screen", true},
        {nullptr, "linux", true},          {nullptr, nullptr, true}, // no TERM: the Windows console
    };
    for (const Environment& e : cases) {
        EXPECT_EQ(platform::colourWanted(e.noColour, e.terminal), e.colour)
            << "NO_COLOR=" << (e.noColour ? e.noColour : "(unset)")
            << " TERM=" << (e.terminal ? e.terminal : "(unset)");
    }
}

// What a window shows of `bytes` drawn from its top left corner: the text
// between the escape sequences (all of them CSI), split at line ends.
std::vector<std::string> visibleLines(const std::string& bytes) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            for (i += 2; i < bytes.size() && (bytes[i] < 0x40 || bytes[i] > 0x7e); ++i) {
            }
        } else if (bytes[i] == '\n') {
            lines.emplace_back();
        } else {
            lines.back().push_back(bytes[i]);
        }
    }
    return lines;
}

struct WholeFrameCase {
    const char* name;
    std::string frame;
    const char* under;
    int columns;
    int lines;
    std::vector<std::string> shown; // the lines with text, from the top
    std::string fitted;             // the frame alone, as cut
};

void PrintTo(const WholeFrameCase& c, std::ostream* os) {
    *os << c.name;
}

const std::string notice = "Terminal prea mic (28x11)\n";
const std::string tenLines = "0\n1\n2\n3\n4\n5\n6\n7\n8\nScor: 0\n";

const WholeFrameCase wholeFrameCases[] = {
    {"NoticeInAWideWindow", notice, "", 80, 24, {"Terminal prea mic (28x11)"}, notice},
    {"NoticeCutToANarrowWindow",
     notice,
     "",
     20,
     8,
     {"Terminal prea mic (2"},
     "Terminal prea mic (2\n"},
    {"NoticeInAOneLineWindow", notice, "", 12, 1, {"Terminal pre"}, "Terminal pre\n"},
    {"FrameAsTallAsTheWindow",
     tenLines,
     "",
     28,
     10,
     {"0", "1", "2", "3", "4", "5", "6", "7", "8", "Scor: 0"},
     tenLines},
    {"FrameCutToAShortWindow", tenLines, "", 28, 3, {"0", "1", "2"}, "0\n1\n2\n"},
    {"PromptOnTheLastLine",
     tenLines,
     "Apasa orice tasta...",
     28,
     11,
     {"0", "1", "2", "3", "4", "5", "6", "7", "8", "Scor: 0", "Apasa orice tasta..."},
     tenLines},
    {"PromptCutToANarrowWindow", "ab\n", "Apasa orice tasta...", 8, 3, {"ab", "Apasa or"}, "ab\n"},
    // The frame comes first: a window it fills has no line for the prompt.
    {"NoLineLeftForThePrompt",
     tenLines,
     "Apasa orice tasta...",
     28,
     10,
     {"0", "1", "2", "3", "4", "5", "6", "7", "8", "Scor: 0"},
     tenLines},
};

class WholeFrame : public ::testing::TestWithParam<WholeFrameCase> {};

TEST_P(WholeFrame, NeitherWrapsNorScrolls) {
    const WholeFrameCase& c = GetParam();
    Frame fitted;
    std::string bytes;
    platform::composeWholeFrame(frameOf(c.frame), c.under, c.columns, c.lines, true, fitted, bytes);
    std::vector<std::string> lines = visibleLines(bytes);
    // A line end on the window's last line would scroll it.
    EXPECT_LE(lines.size(), static_cast<size_t>(c.lines)) << "scrolls";
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), static_cast<size_t>(c.columns)) << "wraps: " << line;
    }
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    EXPECT_EQ(lines, c.shown);
    EXPECT_EQ(fitted.text, c.fitted) << "what the next frame is compared with";
}

INSTANTIATE_TEST_SUITE_P(Escapes, WholeFrame, ::testing::ValuesIn(wholeFrameCases),
                         [](const ::testing::TestParamInfo<WholeFrameCase>& tested) {
                             return std::string(tested.param.name);
                         });

} // namespace
