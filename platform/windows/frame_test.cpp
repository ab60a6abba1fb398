// The cells a frame writes to a console screen buffer, and the rectangle of
// them that a frame over a known screen writes.
#include "console.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <ostream>
#include <string>
#include <vector>

namespace {

const WORD colour = FOREGROUND_GREEN;

std::wstring text(const std::vector<CHAR_INFO>& cells) {
    std::wstring characters(cells.size(), L' ');
    std::transform(cells.begin(), cells.end(), characters.begin(),
                   [](const CHAR_INFO& cell) { return cell.Char.UnicodeChar; });
    return characters;
}

std::vector<CHAR_INFO> cellsOf(const std::string& picture, int columns, int lines) {
    std::vector<CHAR_INFO> cells;
    platform::composeCells(picture, columns, lines, colour, cells);
    return cells;
}

TEST(ConsoleCells, ThePictureFromTheTopLeftAndBlanksElsewhereCutToTheWindow) {
    const std::vector<CHAR_INFO> cells = cellsOf("abcd\ne\n", 3, 3);
    for (const CHAR_INFO& cell : cells) {
        EXPECT_EQ(cell.Attributes, colour);
    }
    EXPECT_EQ(text(cells), L"abce     ");
}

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
