#include "terminal_input.h"

#include <algorithm>
#include <string_view>

namespace platform {
namespace {

constexpr unsigned char escape = 0x1b;
constexpr unsigned char controlL = 0x0c;

bool arrowFromFinal(unsigned char final, Key& key) {
    switch (final) {
    case 'A':
        key = Key::Up;
        return true;
    case 'B':
        key = Key::Down;
        return true;
    case 'C':
        key = Key::Right;
        return true;
    case 'D':
        key = Key::Left;
        return true;
    default:
        return false;
    }
}

bool isDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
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

// A control key sent by the keyboard protocol: "code;5" with an optional
// ":1" (a press), where 5 means Ctrl alone.
InputKind controlKey(std::string_view params) {
    const struct {
        std::string_view code;
        InputKind kind;
    } keys[] = {{"99", InputKind::Interrupt},
                {"92", InputKind::Quit},
                {"122", InputKind::Suspend},
                {"108", InputKind::Redraw}};
    for (const auto& key : keys) {
        if (params.substr(0, key.code.size()) == key.code) {
            const std::string_view rest = params.substr(key.code.size());
            if (rest == ";5" || rest == ";5:1") {
                return key.kind;
            }
        }
    }
    return InputKind::None;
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
    input.mode = 0;
    for (const char digit : mode) {
        input.mode = input.mode * 10 + (digit - '0');
    }
    input.flags = state[0] - '0';
    return true;
}

Input finishControlSequence(const InputDecoder& decoder, unsigned char final) {
    Input input;
    const std::string_view params(decoder.sequence, static_cast<size_t>(decoder.length));
    const bool privateMarker = !params.empty() && params.front() == '?';
    if (arrowFromFinal(final, input.key)) {
        input.kind = arrowEvent(params);
    } else if (final == 'u' && privateMarker && params.size() > 1 && params.size() < 8 &&
               isDigits(params.substr(1))) {
        input.kind = InputKind::KeyboardFlags;
        for (const char digit : params.substr(1)) {
            input.flags = input.flags * 10 + (digit - '0');
        }
    } else if ((final == 'I' || final == 'O') && params.empty()) {
        input.kind = final == 'I' ? InputKind::FocusGained : InputKind::FocusLost;
    } else if (final == 'c' && privateMarker) {
        input.kind = InputKind::DeviceAttributes;
    } else if (final == 'u') {
        input.kind = controlKey(params);
    } else if ((final == 'M' || final == 'm') && !params.empty() && params.front() == '<') {
        input.kind = InputKind::Mouse;
    } else if (final == 'y' && modeState(params, input)) {
        input.kind = InputKind::ModeState;
    }
    return input;
}

} // namespace

Input decodeByte(InputDecoder& decoder, unsigned char byte) {
    using State = InputDecoder::State;
    if (byte == escape) {
        decoder.state = State::Escape;
        return {};
    }
    // No terminal sends it inside a sequence: it breaks one off, as ESC does.
    if (byte == controlL) {
        decoder.state = State::Ground;
        return {InputKind::Redraw};
    }
    switch (decoder.state) {
    case State::Ground:
        return {};
    case State::Escape:
        if (byte == '[') {
            decoder.state = State::ControlSequence;
            decoder.length = 0;
            decoder.overflowed = false;
        } else if (byte == 'O') {
            decoder.state = State::SingleShift;
        } else {
            decoder.state = State::Ground;
        }
        return {};
    case State::SingleShift: {
        decoder.state = State::Ground;
        Input input;
        if (arrowFromFinal(byte, input.key)) {
            input.kind = InputKind::Press;
        }
        return input;
    }
    case State::ControlSequence:
        // Parameter and intermediate bytes, kept up to the bound.
        if (byte >= 0x20 && byte <= 0x3f) {
            if (decoder.length < maxSequence) {
                decoder.sequence[decoder.length++] = static_cast<char>(byte);
            } else {
                decoder.overflowed = true;
            }
            return {};
        }
        decoder.state = State::Ground;
        // The older mouse report, where the terminal ignores the SGR form:
        // three bytes follow, button and position, that are no keys.
        if (byte == 'M' && decoder.length == 0) {
            decoder.state = State::MouseBytes;
            decoder.mouseBytesLeft = 3;
            return {};
        }
        // A final byte ends the sequence; anything else breaks it off.
        if (byte >= 0x40 && byte <= 0x7e && !decoder.overflowed) {
            return finishControlSequence(decoder, byte);
        }
        return {};
    case State::MouseBytes:
        if (--decoder.mouseBytesLeft > 0) {
            return {};
        }
        decoder.state = State::Ground;
        return {InputKind::Mouse};
    }
    return {};
}

} // namespace platform
