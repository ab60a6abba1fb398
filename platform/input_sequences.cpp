// What each sequence a terminal sends means, once its final byte has come:
// an arrow, a letter that stands for one, another key, or an answer.
#include "input_sequences.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <numeric>
#include <string_view>

namespace platform {

bool arrowFromFinal(unsigned char final, Arrow& arrow) {
    switch (final) {
    case 'A':
        arrow = Arrow::Up;
        return true;
    case 'B':
        arrow = Arrow::Down;
        return true;
    case 'C':
        arrow = Arrow::Right;
        return true;
    case 'D':
        arrow = Arrow::Left;
        return true;
    default:
        return false;
    }
}

bool arrowFromLetter(int letter, Arrow& arrow) {
    switch (std::tolower(letter)) {
    case 'k':
    case 'w':
        arrow = Arrow::Up;
        return true;
    case 'j':
    case 's':
        arrow = Arrow::Down;
        return true;
    case 'h':
    case 'a':
        arrow = Arrow::Left;
        return true;
    case 'l':
    case 'd':
        arrow = Arrow::Right;
        return true;
    default:
        return false;
    }
}

namespace {

bool isDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A number of at most six digits, so that it cannot overflow.
bool readNumber(std::string_view digits, int& value) {
    if (digits.empty() || digits.size() > 6 || !isDigits(digits)) {
        return false;
    }
    value = std::accumulate(digits.begin(), digits.end(), 0,
                            [](int sum, char digit) { return sum * 10 + (digit - '0'); });
    return true;
}

// The part of `text` before `separator`; `text` keeps what follows it.
std::string_view cutAt(std::string_view& text, char separator) {
    const size_t at = text.find(separator);
    const std::string_view head = text.substr(0, at);
    text = at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
    return head;
}

// Parses the parameters of an arrow key: none at all ("CSI A"), or the
// modifier form "1;modifiers" with an optional ":event" (1 press, 2 repeat,
// 3 release) that terminals with the keyboard enhancement protocol send.
InputKind arrowEvent(std::string_view params) {
    if (params.empty()) {
        return InputKind::Press;
    }
    const size_t semicolon = params.find(';');
    const std::string_view first = params.substr(0, semicolon);
    if (semicolon == std::string_view::npos || !(first.empty() || first == "1")) {
        return InputKind::None;
    }
    const std::string_view rest = params.substr(semicolon + 1);
    const size_t colon = rest.find(':');
    const std::string_view modifiers = rest.substr(0, colon);
    if (modifiers.empty() || !isDigits(modifiers)) {
        return InputKind::None;
    }
    if (colon == std::string_view::npos) {
        return InputKind::Press;
    }
    const std::string_view event = rest.substr(colon + 1);
    if (event == "1") {
        return InputKind::Press;
    }
    if (event == "2") {
        return InputKind::Repeat;
    }
    if (event == "3") {
        return InputKind::Release;
    }
    return InputKind::None;
}

// A key sent by the keyboard protocol, "key[:alternates][;modifiers[:event]
// [;text]]": its code (1 for keys named by the final byte), its modifiers
// (1 + Shift 1, Alt 2, Ctrl 4, Super 8, Hyper 16, Meta 32, Caps Lock 64,
// Num Lock 128) and its event, 1 press, 2 repeat, 3 release.
struct KeyEvent {
    int code = 1;
    int modifiers = 1;
    int event = 1;
};

bool parseKeyEvent(std::string_view params, KeyEvent& key) {
    const std::string_view codes = cutAt(params, ';');
    const std::string_view code = codes.substr(0, codes.find(':'));
    std::string_view rest = cutAt(params, ';');
    const std::string_view modifiers = cutAt(rest, ':');
    return (code.empty() || readNumber(code, key.code)) &&
           (modifiers.empty() || readNumber(modifiers, key.modifiers)) &&
           (rest.empty() || readNumber(rest, key.event));
}

// Alt, Ctrl and the rest make a letter a shortcut; Shift and the locks leave
// it the letter it is.
bool steers(int modifiers) {
    constexpr int shortcutBits = 2 | 4 | 8 | 16 | 32;
    return ((modifiers - 1) & shortcutBits) == 0;
}

// The keyboard protocol's codes for the modifier keys alone, and the locks.
bool isModifierKey(int code) {
    constexpr int capsLock = 57358;
    constexpr int numLock = 57360;
    constexpr int leftShift = 57441;
    constexpr int isoLevel5Shift = 57454;
    return (code >= capsLock && code <= numLock) || (code >= leftShift && code <= isoLevel5Shift);
}

InputKind kindOfEvent(int event, InputKind press, InputKind repeat, InputKind release) {
    return event == 1 ? press : event == 2 ? repeat : event == 3 ? release : InputKind::None;
}

// A control key sent by the keyboard protocol: "code;5" with an optional
// ":1" (a press), where 5 means Ctrl alone.
struct ControlKey {
    int code;
    InputKind kind;
};

InputKind controlKey(const KeyEvent& key) {
    constexpr ControlKey keys[] = {{99, InputKind::Interrupt},
                                   {92, InputKind::Quit},
                                   {122, InputKind::Suspend},
                                   {108, InputKind::Redraw}};
    if (key.modifiers != 5 || key.event != 1) {
        return InputKind::None;
    }
    const ControlKey* control =
        std::find_if(std::begin(keys), std::end(keys),
                     [&key](const ControlKey& one) { return one.code == key.code; });
    return control == std::end(keys) ? InputKind::None : control->kind;
}

// What a key of the keyboard protocol (CSI u) is, or any other key sent as
// a sequence: only the press of a key that is no modifier alone counts.
Input keyInput(std::string_view params, unsigned char final) {
    Input input;
    KeyEvent key;
    if (!parseKeyEvent(params, key)) {
        return input;
    }
    const bool protocolKey = final == 'u';
    if (protocolKey && controlKey(key) != InputKind::None) {
        input.kind = controlKey(key);
    } else if (protocolKey && key.code < 128 && steers(key.modifiers) &&
               arrowFromLetter(key.code, input.arrow)) {
        input.kind =
            kindOfEvent(key.event, InputKind::Press, InputKind::Repeat, InputKind::Release);
    } else if (!(protocolKey && isModifierKey(key.code))) {
        input.kind = kindOfEvent(key.event, InputKind::OtherKey, InputKind::None, InputKind::None);
    }
    return input;
}

// The answer to DECRQM for a private mode: "?mode;state$" before its 'y'.
bool modeState(std::string_view params, Input& input) {
    const size_t semicolon = params.find(';');
    if (params.size() < 5 || params.front() != '?' || params.back() != '$' ||
        semicolon == std::string_view::npos || semicolon < 2 || semicolon > 6 ||
        params.size() != semicolon + 3) {
        return false;
    }
    const std::string_view mode = params.substr(1, semicolon - 1);
    const std::string_view state = params.substr(semicolon + 1, 1);
    if (!isDigits(mode) || !isDigits(state)) {
        return false;
    }
    readNumber(mode, input.mode);
    input.flags = state[0] - '0';
    return true;
}

// No key carries a private marker or an intermediate byte: what does is
// an answer or a report.
bool isReport(std::string_view params) {
    return !params.empty() &&
           (std::string_view("<=>?").find(params.front()) != std::string_view::npos ||
            std::any_of(params.begin(), params.end(),
                        [](char c) { return c >= 0x20 && c <= 0x2f; }));
}

} // namespace

Input finishControlSequence(std::string_view params, unsigned char final) {
    Input input;
    const bool privateMarker = !params.empty() && params.front() == '?';
    if (final == 'u' && privateMarker && params.size() > 1 && params.size() < 8 &&
        isDigits(params.substr(1))) {
        input.kind = InputKind::KeyboardFlags;
        readNumber(params.substr(1), input.flags);
    } else if (final == 'I' || final == 'O') {
        if (params.empty()) {
            input.kind = final == 'I' ? InputKind::FocusGained : InputKind::FocusLost;
        }
    } else if (final == 'c' && privateMarker) {
        input.kind = InputKind::DeviceAttributes;
    } else if ((final == 'M' || final == 'm') && !params.empty() && params.front() == '<') {
        input.kind = InputKind::Mouse;
    } else if (final == 'y' && modeState(params, input)) {
        input.kind = InputKind::ModeState;
    } else if (isReport(params)) {
        input.kind = InputKind::None;
    } else if (arrowFromFinal(final, input.arrow) && arrowEvent(params) != InputKind::None) {
        input.kind = arrowEvent(params);
    } else {
        input = keyInput(params, final);
    }
    return input;
}

} // namespace platform
