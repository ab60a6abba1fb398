// What a frame sends to a console that understands escape sequences, and the
// cells it writes to one that does not.
#include "windows_console.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

const std::string start = "\x1b[?2026h\x1b[H";
const std::string end = "\x1b[?2026l";
const std::string clearLine = "\x1b[K";
const std::string clearBelow = "\x1b[J";

struct Replacement {
    const char* name;
    std::string previous; // "" with `known` false: nothing known of the screen
    bool known;
    std::string picture;
    std::string expected; // between the start and end marks
};

const Replacement replacements[] = {
    {"FirstFrameClearsEveryLineAndBelow", "", false, "ab\ncd\n",
     "ab" + clearLine + "\ncd" + clearLine + "\n" + clearBelow},
    {"SamePictureOverwritesOnly", "ab\ncd\n", true, "ab\ncd\n", "ab\ncd\n"},
    {"ALongerLineBeforeIsCleared", "abcd\ncd\n", true, "ab\ncd\n", "ab" + clearLine + "\ncd\n"},
    {"MoreLinesBeforeAreClearedBelow", "ab\ncd\nef\n", true, "ab\ncd\n", "ab\ncd\n" + clearBelow},
    {"MoreLinesNowNeedNoClear", "ab\n", true, "ab\ncd\n", "ab\ncd\n"},
    {"AShorterLineBeforeNeedsNoClear", "a\ncd\n", true, "ab\ncd\n", "ab\ncd\n"},
};

void PrintTo(const Replacement& r, std::ostream* os) {
    *os << r.name;
}

class EscapedFrame : public ::testing::TestWithParam<Replacement> {};

TEST_P(EscapedFrame, ClearsOnlyWhatThePreviousPictureLeft) {
    const Replacement& r = GetParam();
    std::vector<size_t> lengths;
    bool known = false;
    std::string bytes;
    if (r.known) {
        platform::composeEscapedFrame(r.previous, lengths, known, bytes);
    }
    platform::composeEscapedFrame(r.picture, lengths, known, bytes);
    EXPECT_EQ(bytes, start + r.expected + end);
    // The next frame knows this picture: the same again changes nothing.
    platform::composeEscapedFrame(r.picture, lengths, known, bytes);
    EXPECT_EQ(bytes, start + r.picture + end);
}

INSTANTIATE_TEST_SUITE_P(Frames, EscapedFrame, ::testing::ValuesIn(replacements),
                         [](const ::testing::TestParamInfo<Replacement>& info) {
                             return std::string(info.param.name);
                         });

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
