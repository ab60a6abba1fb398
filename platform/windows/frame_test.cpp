// The cells a frame writes to a console that does not understand escape
// sequences.
#include "console.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

TEST(ConsoleCells, ThePictureFromTheTopLeftAndBlanksElsewhereCutToTheWindow) {
    std::vector<CHAR_INFO> cells;
    const WORD colour = FOREGROUND_GREEN;
    platform::composeCells("abcd\ne\n", 3, 3, colour, cells);
    std::wstring text;
    for (const CHAR_INFO& cell : cells) {
        text.push_back(cell.Char.UnicodeChar);
        EXPECT_EQ(cell.Attributes, colour);
    }
    EXPECT_EQ(text, L"abce     ");
}

} // namespace
