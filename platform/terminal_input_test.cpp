/*
 * Feeds byte strings to decodeByte and compares the key events that come out with tables of
 * expected ones. Each entry of the case table runs through two parameterized tests: once alone on
 * a new decoder, and once between pieces of noise, to show that neither disturbs the other. A
 * helper carries the decoder from byte to byte and drops the empty results, so the tables list
 * only what a sequence completes. A last test, outside the tables, sends an endless parameter
 * string to check the bound on the decoder's memory.
 */
#include "terminal_input.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using platform::Arrow;
using platform::InputKind;

// The decoder's Input in a form the tests can compare and print. The defaults let a table entry
// name only a kind and an arrow; a mode answer fills all four, as {ModeState, Up, 1, 1007} for
// state 1 of mode 1007.
struct Event {
    InputKind kind;
    Arrow arrow;
    int flags = 0;
    int mode = 0;
    bool operator==(const Event& other) const {
        // The arrow counts only for the four kinds that carry one. Elsewhere the tables write
        // Arrow::Up as a filler: {Mouse, Up} equals {Mouse, Left}, while {Press, Up} and {Press,
        // Left} differ. Testing this side's kind is enough, since the kinds must be equal as well.
        const bool isArrow = kind == InputKind::Press || kind == InputKind::Repeat ||
                             kind == InputKind::Release || kind == InputKind::TypedLetter;
        return kind == other.kind && (arrow == other.arrow || !isArrow) && flags == other.flags &&
               mode == other.mode;
    }
};

// GoogleTest finds this by argument-dependent lookup and prints events with it when a comparison
// fails. Kinds appear as their enum numbers: 1 is Press.
std::ostream& operator<<(std::ostream& os, const Event& e) {
    return os << "{kind " << static_cast<int>(e.kind) << ", arrow " << static_cast<int>(e.arrow)
              << ", flags " << e.flags << ", mode " << e.mode << "}";
}

// The decoder is the caller's, so a sequence may begin in one call and end in the next, and its
// state can be looked at afterwards. For ESC [ A the first two bytes yield None and are skipped,
// and the third adds the one Press.
std::vector<Event> decode(platform::InputDecoder& decoder, const std::string& bytes) {
    std::vector<Event> events;
    for (const char byte : bytes) {
        const platform::Input input = decodeByte(decoder, static_cast<unsigned char>(byte));
        if (input.kind != InputKind::None) {
            events.push_back({input.kind, input.arrow, input.flags, input.mode});
        }
    }
    return events;
}

struct Case {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters and digits.
    const char* name;
    std::string bytes;
    std::vector<Event> events;
};

// Shows a failing parameter by its name instead of GoogleTest's default dump of the object.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const Event up = {InputKind::Press, Arrow::Up};
const Event down = {InputKind::Press, Arrow::Down};
const Event left = {InputKind::Press, Arrow::Left};
const Event right = {InputKind::Press, Arrow::Right};
const Event other = {InputKind::OtherKey, Arrow::Up};

Event typed(Arrow arrow) {
    return {InputKind::TypedLetter, arrow};
}

// Every case has to end with its sequence complete: the noise test sends plain text such as "x"
// right after it, which an unfinished sequence would swallow.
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
    {"Repeat", "\x1b[1;1:2C", {{InputKind::Repeat, Arrow::Right}}},
    {"Release", "\x1b[1;1:3A", {{InputKind::Release, Arrow::Up}}},
    {"UpThenLeftInOneRead", "\x1b[A\x1b[D", {up, left}},
    {"EscapeBeforeArrow", "\x1b\x1b[A", {up}},
    {"SequenceBrokenOffByArrow", "\x1b[1;5\x1b[C", {right}},
    {"KeyboardFlagsAnswer", "\x1b[?1u", {{InputKind::KeyboardFlags, Arrow::Up, 1}}},
    {"KeyboardFlagsWithReleases", "\x1b[?27u", {{InputKind::KeyboardFlags, Arrow::Up, 27}}},
    {"KeyboardFlagsNone", "\x1b[?0u", {{InputKind::KeyboardFlags, Arrow::Up, 0}}},
    {"OverlongFlagsAreNoAnswer", "\x1b[?99999999999u", {}},
    {"FocusGained", "\x1b[I", {{InputKind::FocusGained, Arrow::Up}}},
    {"FocusLost", "\x1b[O", {{InputKind::FocusLost, Arrow::Up}}},
    {"FocusWithParametersIsNothing", "\x1b[1O\x1b[?I", {}},
    {"DeviceAttributesAnswer", "\x1b[?62;22c", {{InputKind::DeviceAttributes, Arrow::Up}}},
    {"CtrlCAsSequence", "\x1b[99;5u", {{InputKind::Interrupt, Arrow::Up}}},
    {"CtrlBackslashAsSequence", "\x1b[92;5:1u", {{InputKind::Quit, Arrow::Up}}},
    {"CtrlZAsSequence", "\x1b[122;5u", {{InputKind::Suspend, Arrow::Up}}},
    {"CtrlL", "\x0c", {{InputKind::Redraw, Arrow::Up}}},
    {"CtrlLAsSequence", "\x1b[108;5u", {{InputKind::Redraw, Arrow::Up}}},
    {"CtrlCReleaseIsNothing", "\x1b[99;5:3u", {}},
    {"ShiftCIsAnotherKey", "\x1b[99;2u", {other}},
    {"CursorUpByFiveIsNoArrow", "\x1b[5A", {other}},
    {"UnknownEventIsNoKey", "\x1b[1;1:4A", {}},
    {"EmptyModifiersIsNoArrow", "\x1b[1;A", {other}},
    {"PrivateArrowIsNoKey", "\x1b[?1A", {}},
    {"IntermediateByteIsNoKey", "\x1b[ A", {}},
    {"RxvtShiftArrowIsNoArrow", "\x1b[a\x1bOa", {other, other}},
    {"OverlongSequenceIsDropped", "\x1b[" + std::string(100, '1') + ";1A", {}},
    {"OverlongThenArrow", "\x1b[" + std::string(100, '9') + "A\x1b[B", {down}},
    // The letters typed as text: taps, since no release of theirs comes.
    {"ViLetters",
     "khjl",
     {typed(Arrow::Up), typed(Arrow::Left), typed(Arrow::Down), typed(Arrow::Right)}},
    {"GameLetters",
     "wasd",
     {typed(Arrow::Up), typed(Arrow::Left), typed(Arrow::Down), typed(Arrow::Right)}},
    {"CapitalLetters",
     "KHJLWASD",
     {typed(Arrow::Up), typed(Arrow::Left), typed(Arrow::Down), typed(Arrow::Right),
      typed(Arrow::Up), typed(Arrow::Left), typed(Arrow::Down), typed(Arrow::Right)}},
    {"OtherTextIsAnotherKey", "x 1\r", {other, other, other, other}},
    {"ACharacterIsOneKey", "\xc3\xa9\xe2\x82\xac", {other, other}},
    {"AltLetterIsNoArrow", "\x1bk", {other}},
    {"ControlLettersAreNoArrows", "\x08\x0a\x0b\x17", {other, other, other, other}},
    {"FunctionKeys", "\x1bOP\x1b[15~", {other, other}},
    {"FunctionKeyReleaseAndRepeatAreNothing", "\x1b[15;1:3~\x1b[15;1:2~", {}},
    // The keyboard protocol's letters: kitty sends the code of the key
    // unshifted, other terminals may send the capital's.
    {"ProtocolLetterPress", "\x1b[107u\x1b[119;1:1u", {up, up}},
    {"ProtocolLetterRepeat", "\x1b[106;1:2u", {{InputKind::Repeat, Arrow::Down}}},
    {"ProtocolLetterRelease", "\x1b[100;1:3u", {{InputKind::Release, Arrow::Right}}},
    {"ProtocolShiftedAndLockedLetters",
     "\x1b[104;2u\x1b[65;65:1u\x1b[115;129:3u",
     {left, left, {InputKind::Release, Arrow::Down}}},
    {"ProtocolLetterWithAlternatesAndText", "\x1b[108:76;2:1;76u", {right}},
    {"ProtocolShortcutLettersAreNoArrows",
     "\x1b[107;3u\x1b[107;5u\x1b[107;9u",
     {other, other, other}},
    {"ProtocolShortcutReleaseIsNothing", "\x1b[107;3:3u", {}},
    {"ModifierAloneIsNoKey", "\x1b[57441;2u\x1b[57358u", {}},
    {"StringsHoldNoKeys", "\x1b]0;kill\x07\x1bPwasd\x1b\\", {}},
    // Outside a string, the same two bytes are Alt and a backslash.
    {"AltBackslashIsAnotherKey", "\x1b\\", {other}},
    {"CancelledStringThenLetter", "\x1b_wasd\x18k", {typed(Arrow::Up)}},
    {"SgrWheelDown", "\x1b[<65;10;5M", {{InputKind::Mouse, Arrow::Up}}},
    {"SgrButtonReleased", "\x1b[<0;300;120m", {{InputKind::Mouse, Arrow::Up}}},
    // The older report's three bytes are no keys, whatever they look like.
    {"OlderWheelUp", "\x1b[M`!!", {{InputKind::Mouse, Arrow::Up}}},
    {"OlderReportThenArrow", "\x1b[Ma[A\x1b[A", {{InputKind::Mouse, Arrow::Up}, up}},
    {"OlderReportCutShortByArrow", "\x1b[Ma\x1b[B", {down}},
    {"ModeSet", "\x1b[?1007;1$y", {{InputKind::ModeState, Arrow::Up, 1, 1007}}},
    {"ModeReset", "\x1b[?1007;2$y", {{InputKind::ModeState, Arrow::Up, 2, 1007}}},
    {"ModeUnknown", "\x1b[?1047;0$y", {{InputKind::ModeState, Arrow::Up, 0, 1047}}},
    {"ShortModeSetForGood", "\x1b[?7;3$y", {{InputKind::ModeState, Arrow::Up, 3, 7}}},
    {"MalformedModeStatesAreNothing",
     "\x1b[?1007;12$y\x1b[?1007;1y\x1b[1007;1$y\x1b[?;1$y\x1b[?1007;$y\x1b[?123456;1$y",
     {}},
};

// Input that yields no arrow, fed around every case: none of it may swallow
// or invent one. A mouse report is an event, but never a key.
const std::string garbage[] = {
    "",
    "x",
    std::string("\0", 1),
    "\xc3\xa9\xe2\x82\xac",   // UTF-8
    "\x1b",                   // a lone Escape
    "\x1b[",                  // a sequence cut short
    "\x1bO",                  // likewise
    "\x1b[1;5",               // likewise, inside the parameters
    "\x1b[200~2026\x1b[201~", // bracketed paste markers
    "\x1b[<0;10;5M",          // SGR mouse report
    "\x1b[M !!",              // X10 mouse report
    "\x1b]0;title\x07",       // OSC
    "\x7f\x03\x1a\x9b",       // DEL, controls, C1 CSI
};

class Decoder : public ::testing::TestWithParam<Case> {};

TEST_P(Decoder, YieldsTheKeysOfTheSequence) {
    const Case& c = GetParam();
    platform::InputDecoder decoder;
    EXPECT_EQ(decode(decoder, c.bytes), c.events);
}

// A byte typed after a sequence cut short ends it, or is typed with Alt:
// only an ESC begins anew whatever came before.
TEST_P(Decoder, GarbageAroundTheSequenceChangesNothing) {
    const Case& c = GetParam();
    for (const std::string& noise : garbage) {
        // Run on the noise by itself, to learn both the events it yields and the state it leaves
        // behind.
        platform::InputDecoder alone;
        const std::vector<Event> noiseEvents = decode(alone, noise);
        // Guards the noise table itself. The noise's own events go into the expected list below,
        // so an arrow invented from noise would otherwise be expected and pass unseen.
        ASSERT_TRUE(std::all_of(noiseEvents.begin(), noiseEvents.end(), [](const Event& e) {
            return e.kind == InputKind::Mouse || e.kind == InputKind::OtherKey;
        })) << ::testing::PrintToString(noise);
        // Noise that stops inside a sequence takes the next plain byte as its own: after ESC [ 1 ;
        // 5 the "k" of "khjl" is the final byte, not a typed letter. Such pairs are left out;
        // cases that begin with ESC still run.
        if (alone.state != platform::InputDecoder::State::Ground && c.bytes[0] != '\x1b') {
            continue;
        }
        std::vector<Event> expected;
        // The second round shows that the case leaves nothing behind that changes the noise or its
        // own repeat. With "x" and UpThenLeftInOneRead the whole list is x, up, left, x, up, left,
        // x: seven events.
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
        // A new decoder, as the one above may have been left in the middle of the noise.
        platform::InputDecoder decoder;
        EXPECT_EQ(decode(decoder, input), expected)
            << "with garbage \"" << ::testing::PrintToString(noise) << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P(Terminal, Decoder, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& tested) {
                             // Gives names such as
                             // Terminal/Decoder.YieldsTheKeysOfTheSequence/CsiUp, where the
                             // default would end in the case's index.
                             return std::string(tested.param.name);
                         });

TEST(DecoderBound, KeepsNoMoreThanItsBoundWhateverArrives) {
    platform::InputDecoder decoder;
    // Opens a control sequence and leaves it open, so that each 7 below is a parameter byte.
    decode(decoder, "\x1b[");
    for (int i = 0; i < 100000; ++i) {
        decodeByte(decoder, '7');
        // Checked after each byte, and fatal, so a broken bound stops at the first byte past it.
        // The first 32 digits are stored; the other 99968 only set the overflow mark.
        ASSERT_LE(decoder.length, platform::maxSequence);
    }
    // The first A ends the overlong sequence, which is dropped without an event; the arrow sent
    // after it is decoded as usual, so exactly one event remains.
    EXPECT_EQ(decode(decoder, "A\x1b[A"), std::vector<Event>{up});
}

} // namespace
