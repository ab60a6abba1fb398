// Turns the bytes a terminal sends into arrow-key events, one byte at a
// time, so a sequence split across reads is put back together. Everything
// that is not an arrow key or an answer the game asked for is dropped, and
// an ESC always starts a new sequence, so no garbage can swallow the arrow
// key that follows it.
#pragma once

#include "platform.h"

namespace platform {

enum class InputKind {
    None,
    Press,
    Repeat,
    Release,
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
    Key key = Key::Up; // for Press, Repeat and Release
    int flags = 0;     // for KeyboardFlags, and the state for ModeState
    int mode = 0;      // for ModeState
};

// Longest parameter string kept; a longer sequence is read to its end and
// dropped, so the decoder's memory is bounded whatever arrives.
constexpr int maxSequence = 32;

struct InputDecoder {
    enum class State { Ground, Escape, ControlSequence, SingleShift, MouseBytes };
    State state = State::Ground;
    int mouseBytesLeft = 0; // of the older mouse report
    char sequence[maxSequence] = {};
    int length = 0;
    bool overflowed = false;
};

// Feeds one byte and returns what it completes, if anything.
Input decodeByte(InputDecoder& decoder, unsigned char byte);

} // namespace platform
