#include "terminal_input.h"

#include <string_view>

namespace platform {
namespace {

constexpr unsigned char escape = 0x1b;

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

bool isDigits(const char* first, const char* last) {
    for (const char* c = first; c != last; ++c) {
        if (*c < '0' || *c > '9') {
            return false;
        }
    }
    return true;
}

// Parses the parameters of an arrow key: none at all ("CSI A"), or the
// modifier form "1;modifiers" with an optional ":event" (1 press, 2 repeat,
// 3 release) that terminals with the keyboard enhancement protocol send.
InputKind arrowEvent(const char* params, int length) {
    if (length == 0) {
        return InputKind::Press;
    }
    const char* last = params + length;
    const char* semicolon = params;
    while (semicolon != last && *semicolon != ';') {
        ++semicolon;
    }
    if (semicolon == last || !isDigits(params, semicolon) || semicolon - params > 1 ||
        (semicolon - params == 1 && *params != '1')) {
        return InputKind::None;
    }
    const char* modifiers = semicolon + 1;
    const char* colon = modifiers;
    while (colon != last && *colon != ':') {
        ++colon;
    }
    if (colon == modifiers || !isDigits(modifiers, colon)) {
        return InputKind::None;
    }
    if (colon == last) {
        return InputKind::Press;
    }
    const char* event = colon + 1;
    if (last - event != 1) {
        return InputKind::None;
    }
    switch (*event) {
    case '1':
        return InputKind::Press;
    case '2':
        return InputKind::Repeat;
    case '3':
        return InputKind::Release;
    default:
        return InputKind::None;
    }
}

// A control key sent by the keyboard protocol: "code;5" with an optional
// ":1" (a press), where 5 means Ctrl alone.
InputKind controlKey(const char* params, int length) {
    const std::string_view text(params, static_cast<size_t>(length));
    const struct {
        std::string_view code;
        InputKind kind;
    } keys[] = {{"99", InputKind::Interrupt}, {"92", InputKind::Quit}, {"122", InputKind::Suspend}};
    for (const auto& key : keys) {
        if (text.substr(0, key.code.size()) == key.code) {
            const std::string_view rest = text.substr(key.code.size());
            if (rest == ";5" || rest == ";5:1") {
                return key.kind;
            }
        }
    }
    return InputKind::None;
}

Input finishControlSequence(const InputDecoder& decoder, unsigned char final) {
    Input input;
    const char* params = decoder.sequence;
    const int length = decoder.length;
    const bool privateMarker = length > 0 && params[0] == '?';
    if (arrowFromFinal(final, input.key)) {
        input.kind = arrowEvent(params, length);
    } else if (final == 'u' && privateMarker && length > 1 &&
               isDigits(params + 1, params + length)) {
        input.kind = InputKind::KeyboardFlags;
    } else if (final == 'c' && privateMarker) {
        input.kind = InputKind::DeviceAttributes;
    } else if (final == 'u') {
        input.kind = controlKey(params, length);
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
        // A final byte ends the sequence; anything else breaks it off.
        if (byte >= 0x40 && byte <= 0x7e && !decoder.overflowed) {
            return finishControlSequence(decoder, byte);
        }
        return {};
    }
    return {};
}

} // namespace platform
