// What the console's input records tell the game, one after another, from
// a console that has reported no key down yet.
#include "console.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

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

INPUT_RECORD down(WORD code, DWORD controls = 0) {
    return key(code, true, controls);
}

INPUT_RECORD up(WORD code, DWORD controls = 0) {
    return key(code, false, controls);
}

// A character with no key behind it, as a paste or an input method sends.
INPUT_RECORD character(wchar_t c) {
    INPUT_RECORD record = down(0);
    record.Event.KeyEvent.uChar.UnicodeChar = c;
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

struct RecordsCase {
    const char* name;
    std::vector<INPUT_RECORD> records;
    const char* events; // what they mean, in order
};

void PrintTo(const RecordsCase& c, std::ostream* os) {
    *os << c.name;
}

std::string named(const platform::Event& event) {
    const char* const kinds[] = {"TimeUp",   "Pressed", "Repeated", "Released",  "Tapped",
                                 "OtherKey", "Redraw",  "KeysLost", "InputEnded"};
    const char* const arrows[] = {"Up", "Down", "Left", "Right"};
    std::string name = kinds[static_cast<int>(event.kind)];
    const bool arrow = event.kind == platform::EventKind::Pressed ||
                       event.kind == platform::EventKind::Repeated ||
                       event.kind == platform::EventKind::Released;
    return arrow ? name + " " + arrows[static_cast<int>(event.arrow)] : name;
}

const DWORD leftCtrl = LEFT_CTRL_PRESSED;
const DWORD leftAlt = LEFT_ALT_PRESSED;
// AltGr is Ctrl and right Alt: a character on many layouts.
const DWORD altGr = LEFT_CTRL_PRESSED | RIGHT_ALT_PRESSED;

const RecordsCase recordsCases[] = {
    {"ArrowsPressed",
     {down(VK_UP), down(VK_DOWN), down(VK_LEFT), down(VK_RIGHT)},
     "Pressed Up, Pressed Down, Pressed Left, Pressed Right"},
    {"AnArrowHeldRepeatsUntilReleased",
     {down(VK_LEFT), down(VK_LEFT), down(VK_LEFT), up(VK_LEFT)},
     "Pressed Left, Repeated Left, Repeated Left, Released Left"},
    {"PressedAgainAfterItsRelease",
     {down(VK_DOWN), up(VK_DOWN), down(VK_DOWN)},
     "Pressed Down, Released Down, Pressed Down"},
    {"ViLetters",
     {down('H'), down('J'), down('K'), down('L')},
     "Pressed Left, Pressed Down, Pressed Up, Pressed Right"},
    {"GameLetters",
     {down('W'), down('A'), down('S'), down('D')},
     "Pressed Up, Pressed Left, Pressed Down, Pressed Right"},
    // The code is the letter's whatever Shift or Caps Lock make of it.
    {"CapitalsWithShift",
     {down('K', SHIFT_PRESSED), down('D', SHIFT_PRESSED)},
     "Pressed Up, Pressed Right"},
    {"CapitalsWithCapsLock",
     {down('J', CAPSLOCK_ON), down('A', CAPSLOCK_ON | NUMLOCK_ON)},
     "Pressed Down, Pressed Left"},
    {"ALetterHeldRepeatsAndItsReleaseIsTheArrows",
     {down('S'), down('S'), up('S')},
     "Pressed Down, Repeated Down, Released Down"},
    // Held, a letter still steers once Ctrl goes down: the same key.
    {"ALetterHeldRepeatsWithCtrlDownToo",
     {down('D'), down(VK_CONTROL, leftCtrl), down('D', leftCtrl)},
     "Pressed Right, Repeated Right"},
    // Up and K both steer up: the arrow is up once the last of them is.
    {"TwoKeysOfOneArrow",
     {down(VK_UP), down('K'), up('K'), down(VK_UP), up(VK_UP)},
     "Pressed Up, Pressed Up, Repeated Up, Released Up"},
    {"CtrlLetterIsAnotherKey", {down('J', leftCtrl), up('J', leftCtrl)}, "OtherKey"},
    {"AltLetterIsAnotherKey", {down('D', leftAlt), up('D')}, "OtherKey"},
    {"AltGrLetterIsAnotherKey", {down('L', altGr)}, "OtherKey"},
    // A letter that went down with Ctrl never steered: its release, after
    // Ctrl's, releases no arrow held.
    {"ReleaseOfALetterThatWentDownWithCtrl",
     {down(VK_UP), down('K', leftCtrl), up(VK_CONTROL), up('K')},
     "Pressed Up, OtherKey"},
    {"CtrlL", {down('L', leftCtrl), up('L', leftCtrl)}, "Redraw"},
    {"RightCtrlL", {down('L', RIGHT_CTRL_PRESSED | NUMLOCK_ON)}, "Redraw"},
    {"CtrlLHeldAsksEachTime", {down('L', leftCtrl), down('L', leftCtrl)}, "Redraw, Redraw"},
    {"CtrlK", {down('K', leftCtrl)}, "OtherKey"},
    // A modifier or a lock alone is no key to the user: Ctrl goes down
    // before the C of a Ctrl-C, Alt before the Tab of an Alt-Tab.
    {"ModifiersAndLocksAlone",
     {down(VK_CONTROL, leftCtrl), down(VK_SHIFT, SHIFT_PRESSED), down(VK_MENU, leftAlt),
      down(VK_CAPITAL, CAPSLOCK_ON), down(VK_NUMLOCK, NUMLOCK_ON), down(VK_SCROLL, SCROLLLOCK_ON),
      down(VK_LWIN), down(VK_RWIN), down(VK_LSHIFT), down(VK_RSHIFT), down(VK_LCONTROL),
      down(VK_RCONTROL), down(VK_LMENU), down(VK_RMENU), up(VK_CONTROL), up(VK_SHIFT)},
     ""},
    {"OtherKeys",
     {down(VK_ESCAPE), down(VK_RETURN), down(VK_SPACE)},
     "OtherKey, OtherKey, OtherKey"},
    {"AnotherKeyHeldIsOneKey",
     {down(VK_SPACE), down(VK_SPACE), up(VK_SPACE), down(VK_SPACE)},
     "OtherKey, OtherKey"},
    {"CharactersWithoutAKeyAreEachAKey", {character(L'x'), character(L'x')}, "OtherKey, OtherKey"},
    {"FocusGained", {focus(true)}, "Redraw"},
    // No key-up comes for a key released while another window has the
    // focus: the next key-down is a press.
    {"FocusLostForgetsTheKeysHeld",
     {down(VK_RIGHT), down(VK_SPACE), focus(false), down(VK_RIGHT), down(VK_SPACE)},
     "Pressed Right, OtherKey, KeysLost, Pressed Right, OtherKey"},
    {"BufferResized", {resized()}, "Redraw"},
    {"MouseMoved", {mouse()}, ""},
};

class InputRecords : public ::testing::TestWithParam<RecordsCase> {};

TEST_P(InputRecords, MeanWhatTheyReport) {
    const RecordsCase& c = GetParam();
    platform::HeldKeys held;
    std::string events;
    for (const INPUT_RECORD& record : c.records) {
        platform::Event event;
        if (platform::meaningOf(record, held, event)) {
            events += (events.empty() ? "" : ", ") + named(event);
        }
    }
    EXPECT_EQ(events, c.events);
}

INSTANTIATE_TEST_SUITE_P(Console, InputRecords, ::testing::ValuesIn(recordsCases),
                         [](const ::testing::TestParamInfo<RecordsCase>& tested) {
                             return std::string(tested.param.name);
                         });

} // namespace
