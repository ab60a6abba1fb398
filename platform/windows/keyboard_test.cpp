// What the console's input records ask of the game besides steering.
#include "console.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

INPUT_RECORD key(WORD code, bool down, DWORD controls = 0) {
    INPUT_RECORD record = {};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = code;
    record.Event.KeyEvent.dwControlKeyState = controls;
    return record;
}

INPUT_RECORD focus(bool gained) {
    INPUT_RECORD record = {};
    record.EventType = FOCUS_EVENT;
    record.Event.FocusEvent.bSetFocus = gained;
    return record;
}

INPUT_RECORD resized() {
    INPUT_RECORD record = {};
    record.EventType = WINDOW_BUFFER_SIZE_EVENT;
    record.Event.WindowBufferSizeEvent.dwSize = COORD{100, 30};
    return record;
}

INPUT_RECORD mouse() {
    INPUT_RECORD record = {};
    record.EventType = MOUSE_EVENT;
    record.Event.MouseEvent.dwEventFlags = MOUSE_MOVED;
    return record;
}

struct RecordCase {
    const char* name;
    INPUT_RECORD record;
    bool wholeFrame;
    bool endsPrompt;
};

void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.name;
}

const RecordCase recordCases[] = {
    {"CtrlL", key('L', true, LEFT_CTRL_PRESSED), true, false},
    {"RightCtrlL", key('L', true, RIGHT_CTRL_PRESSED | NUMLOCK_ON), true, false},
    {"CtrlLReleased", key('L', false, LEFT_CTRL_PRESSED), false, false},
    {"PlainL", key('L', true), false, true},
    {"ShiftL", key('L', true, SHIFT_PRESSED), false, true},
    // AltGr is Ctrl and right Alt: a letter on many layouts, no redraw.
    {"AltGrL", key('L', true, LEFT_CTRL_PRESSED | RIGHT_ALT_PRESSED), false, true},
    {"CtrlK", key('K', true, LEFT_CTRL_PRESSED), false, true},
    {"CtrlAlone", key(VK_CONTROL, true, LEFT_CTRL_PRESSED), false, false},
    {"ShiftAlone", key(VK_SHIFT, true, SHIFT_PRESSED), false, false},
    {"Space", key(VK_SPACE, true), false, true},
    {"SpaceReleased", key(VK_SPACE, false), false, false},
    {"FocusGained", focus(true), true, false},
    {"FocusLost", focus(false), false, false},
    {"BufferResized", resized(), true, false},
    {"MouseMoved", mouse(), false, false},
};

class InputRecord : public ::testing::TestWithParam<RecordCase> {};

TEST_P(InputRecord, AsksForWhatItMeans) {
    const RecordCase& c = GetParam();
    EXPECT_EQ(platform::asksForWholeFrame(c.record), c.wholeFrame);
    EXPECT_EQ(platform::endsPrompt(c.record), c.endsPrompt);
}

INSTANTIATE_TEST_SUITE_P(Console, InputRecord, ::testing::ValuesIn(recordCases),
                         [](const ::testing::TestParamInfo<RecordCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
