// What a frame sends to a terminal that understands escape sequences.
#include "frame_update.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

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
};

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
};

void PrintTo(const Replacement& r, std::ostream* os) {
    *os << r.name;
}

class FrameUpdate : public ::testing::TestWithParam<Replacement> {};

TEST_P(FrameUpdate, SendsOnlyWhatChanged) {
    const Replacement& r = GetParam();
    std::string bytes;
    platform::composeFrameUpdate(r.previous, r.known, r.frame, r.under, bytes, r.screenLines);
    EXPECT_EQ(bytes, r.expected.empty() ? "" : start + r.expected + end);
    // Once this frame is known to be on screen, the same again sends nothing.
    platform::composeFrameUpdate(r.frame, true, r.frame, "", bytes);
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
    std::string fitted;
    for (const Fit& fit : fits) {
        platform::fitFrame("Terminal prea mic (28x11)\nab\n", fit.columns, fit.lines, fitted);
        EXPECT_EQ(fitted, fit.fitted) << fit.columns << "x" << fit.lines;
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
    std::string fitted;
    std::string bytes;
    platform::composeWholeFrame(c.frame, c.under, c.columns, c.lines, fitted, bytes);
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
    EXPECT_EQ(fitted, c.fitted) << "what the next frame is compared with";
}

INSTANTIATE_TEST_SUITE_P(Escapes, WholeFrame, ::testing::ValuesIn(wholeFrameCases),
                         [](const ::testing::TestParamInfo<WholeFrameCase>& tested) {
                             return std::string(tested.param.name);
                         });

} // namespace
