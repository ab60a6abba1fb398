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
    // A modifier or a lock alone is no key to the user: Ctrl goes down
    // before the C of a Ctrl-C, Alt before the Tab of an Alt-Tab.
    {"CtrlAlone", key(VK_CONTROL, true, LEFT_CTRL_PRESSED), false, false},
    {"ShiftAlone", key(VK_SHIFT, true, SHIFT_PRESSED), false, false},
    {"AltAlone", key(VK_MENU, true, LEFT_ALT_PRESSED), false, false},
    {"CapsLock", key(VK_CAPITAL, true, CAPSLOCK_ON), false, false},
    {"NumLock", key(VK_NUMLOCK, true, NUMLOCK_ON), false, false},
    {"ScrollLock", key(VK_SCROLL, true, SCROLLLOCK_ON), false, false},
    {"LeftWindowsKey", key(VK_LWIN, true), false, false},
    {"RightWindowsKey", key(VK_RWIN, true), false, false},
    {"LeftShiftByItsOwnCode", key(VK_LSHIFT, true, SHIFT_PRESSED), false, false},
    {"RightShiftByItsOwnCode", key(VK_RSHIFT, true, SHIFT_PRESSED), false, false},
    {"LeftCtrlByItsOwnCode", key(VK_LCONTROL, true, LEFT_CTRL_PRESSED), false, false},
    {"RightCtrlByItsOwnCode", key(VK_RCONTROL, true, RIGHT_CTRL_PRESSED), false, false},
    {"LeftAltByItsOwnCode", key(VK_LMENU, true, LEFT_ALT_PRESSED), false, false},
    {"RightAltByItsOwnCode", key(VK_RMENU, true, RIGHT_ALT_PRESSED), false, false},
    {"Escape", key(VK_ESCAPE, true), false, true},
    {"Enter", key(VK_RETURN, true), false, true},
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
                         [](const ::testing::TestParamInfo<RecordCase>& tested) {
                             return std::string(tested.param.name);
                         });

} // namespace
