// The cells a frame writes to a console screen buffer, and the rectangle of
// them that a frame over a known screen writes.
#include "console.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::Colour;
using platform::Look;

const WORD colour = FOREGROUND_GREEN;
const WORD grey = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;

std::wstring text(const std::vector<CHAR_INFO>& cells) {
    std::wstring characters(cells.size(), L' ');
    std::transform(cells.begin(), cells.end(), characters.begin(),
                   [](const CHAR_INFO& cell) { return cell.Char.UnicodeChar; });
    return characters;
}

// `picture` in the user's own look.
std::vector<CHAR_INFO> cellsOf(const std::string& picture, int columns, int lines) {
    platform::Frame frame;
    platform::appendCells(frame, picture);
    std::vector<CHAR_INFO> cells;
    platform::composeCells(frame, "", columns, lines, colour, true, cells);
    return cells;
}

TEST(ConsoleCells, ThePictureFromTheTopLeftAndBlanksElsewhereCutToTheWindow) {
    const std::vector<CHAR_INFO> cells = cellsOf("abcd\ne\n", 3, 3);
    for (const CHAR_INFO& cell : cells) {
        EXPECT_EQ(cell.Attributes, colour);
    }
    EXPECT_EQ(text(cells), L"abce     ");
}

struct LookCase {
    const char* name;
    WORD user; // the user's attributes, found at the start
    Look look;
    bool colour;
    WORD drawn;
};

void PrintTo(const LookCase& c, std::ostream* os) {
    *os << c.name;
}

// The looks are drawn on a black background alone (looksShownOn).
const LookCase lookCases[] = {
    {"OwnLookIsTheUsers", 0x0e, {}, true, 0x0e},
    {"DefaultBoldIsTheUsersForegroundIntensified", 0x02, {Colour::Default, true}, true, 0x0a},
    {"WallsBoldMagenta", grey, {Colour::Magenta, true}, true, 0x0d},
    {"DotsBoldRed", grey, {Colour::Red, true}, true, 0x0c},
    {"YellowIsRedAndGreen", grey, {Colour::Yellow, false}, true, 0x06},
    {"BlueIsBlue", grey, {Colour::Blue, false}, true, 0x01},
    {"CyanIsGreenAndBlue", grey, {Colour::Cyan, false}, true, 0x03},
    {"WhiteIsAllThree", 0x01, {Colour::White, false}, true, 0x07},
    // The user's intensity goes with the user's foreground.
    {"AColourReplacesTheUsersIntensity", 0x0f, {Colour::Red, false}, true, 0x04},
    {"TheUsersOtherAttributesKept",
     COMMON_LVB_UNDERSCORE | grey,
     {Colour::Red, false},
     true,
     COMMON_LVB_UNDERSCORE | FOREGROUND_RED},
    // Black on the black background would not show: the user's foreground
    // instead, bold or not as the look says.
    {"BlackInTheUsersForeground", 0x06, {Colour::Black, false}, true, 0x06},
    {"BoldBlackInTheUsersForegroundIntensified", 0x06, {Colour::Black, true}, true, 0x0e},
    // Asked for no colour: the user's own, bold or not.
    {"NoColourWallsAreTheUsers", 0x0e, {Colour::Magenta, true}, false, 0x0e},
    {"NoColourThePlayerIsTheUsers", grey, {Colour::Default, true}, false, grey},
};

class CellLook : public ::testing::TestWithParam<LookCase> {};

// One cell in the look, blanks beside and below it, the prompt under it:
// only the cell takes the look.
TEST_P(CellLook, MadeFromTheUsersAttributes) {
    const LookCase& c = GetParam();
    platform::Frame frame;
    platform::appendCells(frame, "x", c.look);
    platform::appendCells(frame, "\n");
    std::vector<CHAR_INFO> cells;
    platform::composeCells(frame, "p", 3, 3, c.user, c.colour, cells);
    ASSERT_EQ(text(cells), L"x  p     ");
    EXPECT_EQ(cells[0].Attributes, c.drawn);
    for (size_t i = 1; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i].Attributes, c.user) << "cell " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, CellLook, ::testing::ValuesIn(lookCases),
                         [](const ::testing::TestParamInfo<LookCase>& tested) {
                             return std::string(tested.param.name);
                         });

// The backgrounds a review measured the looks on, and light ones, where a
// bright "@" is grey on grey: the looks show on black alone.
TEST(ConsoleLooks, ShownOnABlackBackgroundAlone) {
    const WORD onBlack[] = {0x07, 0x0f, COMMON_LVB_UNDERSCORE | 0x07};
    const WORD onOthers[] = {0x1f, 0x12, 0x3b, 0x5f, 0x4f, 0x6f, 0x56, 0x70, 0xf0, 0x87};
    for (const WORD user : onBlack) {
        EXPECT_TRUE(platform::looksShownOn(user)) << "attributes " << std::hex << user;
    }
    for (const WORD user : onOthers) {
        EXPECT_FALSE(platform::looksShownOn(user)) << "attributes " << std::hex << user;
    }
    // Reversed, the user's foreground is what shows behind the glyphs.
    EXPECT_FALSE(platform::looksShownOn(COMMON_LVB_REVERSE_VIDEO | 0x07));
}

// The won frame kept on the user's screen: two lines of walls, a dot and the
// player, and the score line.
platform::Frame keptFrame() {
    const Look wall = {Colour::Magenta, true};
    platform::Frame frame;
    platform::appendCells(frame, "#", wall);
    platform::appendCells(frame, ".", {Colour::Red, true});
    platform::appendCells(frame, "@", {Colour::Default, true});
    platform::appendCells(frame, "#", wall);
    platform::appendCells(frame, "\n");
    // A line end may come in any look.
    platform::appendCells(frame, "##\n", wall);
    platform::appendCells(frame, "S 1\n");
    return frame;
}

struct KeptRunsCase {
    const char* name;
    bool colour;
    std::vector<std::pair<std::string, WORD>> runs;
};

void PrintTo(const KeptRunsCase& c, std::ostream* os) {
    *os << c.name;
}

const KeptRunsCase keptRunsCases[] = {
    // Line ends in the user's own, even between two walls: a line end that
    // scrolls the screen fills the new line with the colours set.
    {"InColour",
     true,
     {{"#", 0x0d},
      {".", 0x0c},
      {"@", 0x0f},
      {"#", 0x0d},
      {"\r\n", grey},
      {"##", 0x0d},
      {"\r\nS 1\r\n", grey}}},
    {"NoColour", false, {{"#.@#\r\n##\r\nS 1\r\n", grey}}},
};

class KeptRuns : public ::testing::TestWithParam<KeptRunsCase> {};

TEST_P(KeptRuns, EachRunInItsAttributesWithCarriageReturns) {
    const KeptRunsCase& c = GetParam();
    std::string kept;
    std::vector<platform::KeptRun> runs;
    platform::composeKeptRuns(keptFrame(), grey, c.colour, kept, runs);
    std::vector<std::pair<std::string, WORD>> seen;
    size_t from = 0;
    for (const platform::KeptRun& run : runs) {
        ASSERT_LE(run.end, kept.size());
        seen.emplace_back(kept.substr(from, run.end - from), run.attributes);
        from = run.end;
    }
    EXPECT_EQ(from, kept.size()) << "the runs do not reach the end";
    EXPECT_EQ(seen, c.runs);
}

INSTANTIATE_TEST_SUITE_P(Cells, KeptRuns, ::testing::ValuesIn(keptRunsCases),
                         [](const ::testing::TestParamInfo<KeptRunsCase>& tested) {
                             return std::string(tested.param.name);
                         });

struct RegionCase {
    const char* name;
    const char* shown;
    const char* next;
    bool changed;
    SMALL_RECT region; // left, top, right, bottom
    const wchar_t* cut;
};

void PrintTo(const RegionCase& c, std::ostream* os) {
    *os << c.name;
}

// Pictures in a 5 by 4 window.
const RegionCase regionCases[] = {
    {"NothingChanged", "#.@#\n#..#\n", "#.@#\n#..#\n", false, {}, L""},
    {"OneCell", "#.@#\n", "#.A#\n", true, {2, 0, 2, 0}, L"A"},
    {"AStepAlongALine", "#.@#\n", "#@ #\n", true, {1, 0, 2, 0}, L"@ "},
    {"AStepDown", "#@#\n#.#\n", "# #\n#@#\n", true, {1, 0, 1, 1}, L" \n@"},
    {"StepAndScoreSpanTheirRowsAndColumns",
     "#.@#\nab\nS 0\n",
     "#@ #\nab\nS 10\n",
     true,
     {1, 0, 3, 2},
     L"@ #\nb  \n 10"},
    {"ALineGrowsIntoBlanks", "ab\n", "abcd\n", true, {2, 0, 3, 0}, L"cd"},
    {"ALineShrinksToBlanks", "abcd\n", "a\n", true, {1, 0, 3, 0}, L"   "},
    {"LastCellOfTheWindow", "", "\n\n\n    z", true, {4, 3, 4, 3}, L"z"},
};

class ChangedRegion : public ::testing::TestWithParam<RegionCase> {};

TEST_P(ChangedRegion, HoldsEveryChangedCellAndNoMore) {
    const RegionCase& c = GetParam();
    const int columns = 5;
    const std::vector<CHAR_INFO> shown = cellsOf(c.shown, columns, 4);
    const std::vector<CHAR_INFO> next = cellsOf(c.next, columns, 4);
    SMALL_RECT region = {-1, -1, -1, -1};
    ASSERT_EQ(platform::changedRegion(shown, next, columns, region), c.changed);
    if (!c.changed) {
        return;
    }
    EXPECT_EQ(region.Left, c.region.Left);
    EXPECT_EQ(region.Top, c.region.Top);
    EXPECT_EQ(region.Right, c.region.Right);
    EXPECT_EQ(region.Bottom, c.region.Bottom);
    std::vector<CHAR_INFO> cut;
    platform::cutRegion(next, columns, region, cut);
    // Rows of the cut, one after the other, read as text with '\n' between.
    std::wstring rows;
    const int width = region.Right - region.Left + 1;
    for (size_t i = 0; i < cut.size(); ++i) {
        if (i > 0 && i % static_cast<size_t>(width) == 0) {
            rows.push_back(L'\n');
        }
        rows.push_back(cut[i].Char.UnicodeChar);
    }
    EXPECT_EQ(rows, c.cut);
}

TEST(ChangedRegionAttributes, AColourChangeIsAChange) {
    std::vector<CHAR_INFO> shown = cellsOf("ab\n", 3, 1);
    const std::vector<CHAR_INFO> next = shown;
    shown[1].Attributes = FOREGROUND_RED;
    SMALL_RECT region = {};
    ASSERT_TRUE(platform::changedRegion(shown, next, 3, region));
    EXPECT_EQ(region.Left, 1);
    EXPECT_EQ(region.Right, 1);
}

INSTANTIATE_TEST_SUITE_P(Cells, ChangedRegion, ::testing::ValuesIn(regionCases),
                         [](const ::testing::TestParamInfo<RegionCase>& tested) {
                             return std::string(tested.param.name);
                         });

} // namespace
