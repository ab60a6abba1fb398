#include "terminal_input.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using platform::InputKind;
using platform::Key;

struct Event {
    InputKind kind;
    Key key;
    int flags = 0;
    int mode = 0;
    bool operator==(const Event& other) const {
        const bool isKey =
            kind == InputKind::Press || kind == InputKind::Repeat || kind == InputKind::Release;
        return kind == other.kind && (key == other.key || !isKey) && flags == other.flags &&
               mode == other.mode;
    }
};

std::ostream& operator<<(std::ostream& os, const Event& e) {
    return os << "{kind " << static_cast<int>(e.kind) << ", key " << static_cast<int>(e.key)
              << ", flags " << e.flags << ", mode " << e.mode << "}";
}

std::vector<Event> decode(platform::InputDecoder& decoder, const std::string& bytes) {
    std::vector<Event> events;
    for (const char byte : bytes) {
        const platform::Input input = decodeByte(decoder, static_cast<unsigned char>(byte));
        if (input.kind != InputKind::None) {
            events.push_back({input.kind, input.key, input.flags, input.mode});
        }
    }
    return events;
}

struct Case {
    const char* name;
    std::string bytes;
    std::vector<Event> events;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const Event up = {InputKind::Press, Key::Up};
const Event down = {InputKind::Press, Key::Down};
const Event left = {InputKind::Press, Key::Left};
const Event right = {InputKind::Press, Key::Right};

const Case cases[] = {
    {"CsiUp", "\x1b[A", {up}},
    {"CsiDown", "\x1b[B", {down}},
    {"CsiRight", "\x1b[C", {right}},
    {"CsiLeft", "\x1b[D", {left}},
    {"Ss3Up", "\x1bOA", {up}},
    {"Ss3Down", "\x1bOB", {down}},
    {"Ss3Right", "\x1bOC", {right}},
    {"Ss3Left", "\x1bOD", {left}},
    {"ControlUp", "\x1b[1;5A", {up}},
    {"ShiftLeft", "\x1b[1;2D", {left}},
    {"ExplicitPress", "\x1b[1;1:1B", {down}},
    {"Repeat", "\x1b[1;1:2C", {{InputKind::Repeat, Key::Right}}},
    {"Release", "\x1b[1;1:3A", {{InputKind::Release, Key::Up}}},
    {"UpThenLeftInOneRead", "\x1b[A\x1b[D", {up, left}},
    {"EscapeBeforeArrow", "\x1b\x1b[A", {up}},
    {"SequenceBrokenOffByArrow", "\x1b[1;5\x1b[C", {right}},
    {"KeyboardFlagsAnswer", "\x1b[?1u", {{InputKind::KeyboardFlags, Key::Up, 1}}},
    {"KeyboardFlagsWithReleases", "\x1b[?27u", {{InputKind::KeyboardFlags, Key::Up, 27}}},
    {"KeyboardFlagsNone", "\x1b[?0u", {{InputKind::KeyboardFlags, Key::Up, 0}}},
    {"OverlongFlagsAreNoAnswer", "\x1b[?99999999999u", {}},
    {"FocusGained", "\x1b[I", {{InputKind::FocusGained, Key::Up}}},
    {"FocusLost", "\x1b[O", {{InputKind::FocusLost, Key::Up}}},
    {"FocusWithParametersIsNothing", "\x1b[1O\x1b[?I", {}},
    {"DeviceAttributesAnswer", "\x1b[?62;22c", {{InputKind::DeviceAttributes, Key::Up}}},
    {"CtrlCAsSequence", "\x1b[99;5u", {{InputKind::Interrupt, Key::Up}}},
    {"CtrlBackslashAsSequence", "\x1b[92;5:1u", {{InputKind::Quit, Key::Up}}},
    {"CtrlZAsSequence", "\x1b[122;5u", {{InputKind::Suspend, Key::Up}}},
    {"CtrlL", "\x0c", {{InputKind::Redraw, Key::Up}}},
    {"CtrlLAsSequence", "\x1b[108;5u", {{InputKind::Redraw, Key::Up}}},
    {"CtrlCReleaseIsNothing", "\x1b[99;5:3u", {}},
    {"ShiftCIsNothing", "\x1b[99;2u", {}},
    {"CursorUpByFiveIsNoKey", "\x1b[5A", {}},
    {"UnknownEventIsNoKey", "\x1b[1;1:4A", {}},
    {"EmptyModifiersIsNoKey", "\x1b[1;A", {}},
    {"PrivateArrowIsNoKey", "\x1b[?1A", {}},
    {"IntermediateByteIsNoKey", "\x1b[ A", {}},
    {"RxvtShiftArrowIsNoKey", "\x1b[a\x1bOa", {}},
    {"OverlongSequenceIsDropped", "\x1b[" + std::string(100, '1') + ";1A", {}},
    {"OverlongThenArrow", "\x1b[" + std::string(100, '9') + "A\x1b[B", {down}},
    {"PlainLetters", "hjkl wasd", {}},
    {"SgrWheelDown", "\x1b[<65;10;5M", {{InputKind::Mouse, Key::Up}}},
    {"SgrButtonReleased", "\x1b[<0;300;120m", {{InputKind::Mouse, Key::Up}}},
    // The older report's three bytes are no keys, whatever they look like.
    {"OlderWheelUp", "\x1b[M`!!", {{InputKind::Mouse, Key::Up}}},
    {"OlderReportThenArrow", "\x1b[Ma[A\x1b[A", {{InputKind::Mouse, Key::Up}, up}},
    {"OlderReportCutShortByArrow", "\x1b[Ma\x1b[B", {down}},
    {"ModeSet", "\x1b[?1007;1$y", {{InputKind::ModeState, Key::Up, 1, 1007}}},
    {"ModeReset", "\x1b[?1007;2$y", {{InputKind::ModeState, Key::Up, 2, 1007}}},
    {"ModeUnknown", "\x1b[?1047;0$y", {{InputKind::ModeState, Key::Up, 0, 1047}}},
    {"ShortModeSetForGood", "\x1b[?7;3$y", {{InputKind::ModeState, Key::Up, 3, 7}}},
    {"MalformedModeStatesAreNothing",
     "\x1b[?1007;12$y\x1b[?1007;1y\x1b[1007;1$y\x1b[?;1$y\x1b[?1007;$y\x1b[?123456;1$y",
     {}},
};

// Input that yields no key, fed around every case: none of it may swallow
// or invent a key. A mouse report is an event, but never a key.
const std::string garbage[] = {
    "",
    "x",
    std::string("\0", 1),
    "\xc3\xa9\xe2\x82\xac",    // UTF-8
    "\x1b",                    // a lone Escape
    "\x1b[",                   // a sequence cut short
    "\x1bO",                   // likewise
    "\x1b[1;5",                // likewise, inside the parameters
    "\x1b[200~paste\x1b[201~", // bracketed paste markers
    "\x1b[<0;10;5M",           // SGR mouse report
    "\x1b[M !!",               // X10 mouse report
    "\x1b]0;title\x07",        // OSC
    "\x7f\x03\x1a\x9b",        // DEL, controls, C1 CSI
};

class Decoder : public ::testing::TestWithParam<Case> {};

TEST_P(Decoder, YieldsTheKeysOfTheSequence) {
    const Case& c = GetParam();
    platform::InputDecoder decoder;
    EXPECT_EQ(decode(decoder, c.bytes), c.events);
}

TEST_P(Decoder, GarbageAroundTheSequenceChangesNothing) {
    const Case& c = GetParam();
    for (const std::string& noise : garbage) {
        platform::InputDecoder alone;
        const std::vector<Event> noiseEvents = decode(alone, noise);
        ASSERT_TRUE(std::all_of(noiseEvents.begin(), noiseEvents.end(), [](const Event& e) {
            return e.kind == InputKind::Mouse;
        })) << ::testing::PrintToString(noise);
        std::vector<Event> expected;
        for (int i = 0; i < 2; ++i) {
            expected.insert(expected.end(), noiseEvents.begin(), noiseEvents.end());
            expected.insert(expected.end(), c.events.begin(), c.events.end());
        }
        expected.insert(expected.end(), noiseEvents.begin(), noiseEvents.end());
        std::string input = noise;
        input += c.bytes;
        input += noise;
        input += c.bytes;
        input += noise;
        platform::InputDecoder decoder;
        EXPECT_EQ(decode(decoder, input), expected)
            << "with garbage \"" << ::testing::PrintToString(noise) << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P(Terminal, Decoder, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& tested) {
                             return std::string(tested.param.name);
                         });

TEST(DecoderBound, KeepsNoMoreThanItsBoundWhateverArrives) {
    platform::InputDecoder decoder;
    decode(decoder, "\x1b[");
    for (int i = 0; i < 100000; ++i) {
        decodeByte(decoder, '7');
        ASSERT_LE(decoder.length, platform::maxSequence);
    }
    EXPECT_EQ(decode(decoder, "A\x1b[A"), std::vector<Event>{up});
}

} // namespace
