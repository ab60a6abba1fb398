// What a frame sends to a terminal that understands escape sequences.
#include "frame_update.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

const std::string start = "\x1b[?2026h\x1b[H";
const std::string end = "\x1b[?2026l";
const std::string clearLine = "\x1b[K";
const std::string clearBelow = "\x1b[J";

struct Replacement {
    const char* name;
    std::string previous;
    bool known; // false: nothing is known of the screen
    std::string frame;
    std::string under;
    std::string expected; // between the start and end marks
};

const Replacement replacements[] = {
    {"FirstFrameClearsEveryLineAndBelow", "", false, "ab\ncd\n", "",
     clearLine + "ab\n" + clearLine + "cd\n" + clearBelow},
    {"UnknownScreenIsClearedWhateverItHeld", "ab\ncd\n", false, "ab\n", "",
     clearLine + "ab\n" + clearBelow},
    {"SameShapeOverwritesOnly", "ab\ncd\n", true, "xy\nzt\n", "", "xy\nzt\n"},
    {"ALongerLineBeforeIsCleared", "abcd\ncd\n", true, "ab\ncd\n", "", clearLine + "ab\ncd\n"},
    {"MoreLinesBeforeAreClearedBelow", "ab\ncd\nef\n", true, "ab\ncd\n", "",
     "ab\ncd\n" + clearBelow},
    {"MoreLinesNowNeedNoClear", "ab\n", true, "ab\ncd\n", "", "ab\ncd\n"},
    {"AShorterLineBeforeNeedsNoClear", "a\ncd\n", true, "ab\ncd\n", "", "ab\ncd\n"},
    {"TheMazeOverTheNotice", "Terminal prea mic (28x11)\n", true, "############################\n",
     "", "############################\n"},
    {"TheNoticeOverTheMaze", "############################\n#  #\n", true,
     "Terminal prea mic (28x11)\n", "", clearLine + "Terminal prea mic (28x11)\n" + clearBelow},
    {"APromptGoesUnderTheFrame", "", false, "ab\n", "Press",
     clearLine + "ab\n" + clearBelow + "Press"},
};

void PrintTo(const Replacement& r, std::ostream* os) {
    *os << r.name;
}

class FrameUpdate : public ::testing::TestWithParam<Replacement> {};

TEST_P(FrameUpdate, ErasesOnlyWhatThePreviousFrameLeaves) {
    const Replacement& r = GetParam();
    std::string bytes;
    platform::composeFrameUpdate(r.previous, r.known, r.frame, r.under, bytes);
    EXPECT_EQ(bytes, start + r.expected + end);
    // Once this frame is known to be on screen, the same again only overwrites.
    platform::composeFrameUpdate(r.frame, true, r.frame, "", bytes);
    EXPECT_EQ(bytes, start + r.frame + end);
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameUpdate, ::testing::ValuesIn(replacements),
                         [](const ::testing::TestParamInfo<Replacement>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
