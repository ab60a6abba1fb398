// Turns the bytes a terminal sends into key events, one byte at a time, so
// a sequence split across reads is put back together. The arrows, and the
// letters that stand for them, are told apart from every other key; what
// is no key at all (a release or repeat of another key, a string the
// terminal sends, a byte inside a character) is dropped, and an ESC always
// starts a new sequence, so no garbage can swallow the arrow key that
// follows it.
#pragma once

#include "platform.h"

namespace platform {

enum class InputKind {
    None,
    // An arrow, or a letter that stands for one, sent as an escape sequence:
    // where the terminal reports releases, the key is down until its Release.
    Press,
    Repeat,
    Release,
    // A letter that stands for an arrow, typed as text: no terminal reports
    // the release of a key that types text under the modes the game sets.
    TypedLetter,
    // Any other key (Enter, Escape followed by a letter with Alt, a digit):
    // only its press, never its repeat or release.
    OtherKey,
    KeyboardFlags,    // answer to the keyboard enhancement query: CSI ? flags u
    DeviceAttributes, // answer to the primary device attributes query: CSI ? ... c
    FocusGained,      // CSI I and CSI O, where focus reports are on
    FocusLost,
    // Ctrl-C, Ctrl-\ and Ctrl-Z, where the keyboard protocol sends them as
    // sequences (CSI 99;5u and so on) instead of the bytes that signal.
    Interrupt,
    Quit,
    Suspend,
    Redraw, // Ctrl-L, with which full-screen programs are asked to redraw
    // A mouse report, SGR (CSI < b;x;y M or m) or the older CSI M and three
    // bytes: where mouse reporting is on, the wheel sends these.
    Mouse,
    // Answer to the question whether a private mode is set (DECRQM):
    // CSI ? mode ; state $ y, where 1 is set, 2 reset, 0 unknown to it,
    // 3 and 4 set and reset for good.
    ModeState,
};

struct Input {
    InputKind kind = InputKind::None;
    Arrow arrow = Arrow::Up; // for Press, Repeat, Release and TypedLetter
    int flags = 0;           // for KeyboardFlags, and the state for ModeState
    int mode = 0;            // for ModeState
};

// Longest parameter string kept; a longer sequence is read to its end and
// dropped, so the decoder's memory is bounded whatever arrives.
constexpr int maxSequence = 32;

struct InputDecoder {
    // A string the terminal sends (OSC, DCS, APC, PM, SOS) runs to BEL or ST
    // and holds no keys.
    enum class State { Ground, Escape, ControlSequence, SingleShift, MouseBytes, String };
    State state = State::Ground;
    int mouseBytesLeft = 0; // of the older mouse report
    char sequence[maxSequence] = {};
    int length = 0;
    bool overflowed = false;
    bool inString = false; // an ESC came inside a string, which a backslash ends
};

// Feeds one byte and returns what it completes, if anything.
Input decodeByte(InputDecoder& decoder, unsigned char byte);

} // namespace platform
