#include "terminal_input.h"

#include "input_sequences.h"

#include <string_view>

namespace platform {
namespace {

constexpr unsigned char escape = 0x1b;
constexpr unsigned char controlL = 0x0c;
constexpr unsigned char bell = 0x07;
constexpr unsigned char cancel = 0x18;
constexpr unsigned char substitute = 0x1a;

// A byte typed as text: a letter that stands for an arrow, or another key.
// The bytes after the first of a character typed in UTF-8 are no keys of
// their own.
Input textByte(unsigned char byte) {
    Input input;
    if (arrowFromLetter(byte, input.arrow)) {
        input.kind = InputKind::TypedLetter;
    } else if (byte < 0x80 || byte >= 0xc0) {
        input.kind = InputKind::OtherKey;
    }
    return input;
}

// The byte after an ESC: a sequence begins, a string the terminal sends
// begins or ends, or it is a key typed with Alt, which never steers.
Input afterEscape(InputDecoder& decoder, unsigned char byte) {
    using State = InputDecoder::State;
    const bool endsString = decoder.inString && byte == '\\';
    decoder.inString = false;
    decoder.state = State::Ground;
    if (byte == '[') {
        decoder.state = State::ControlSequence;
        decoder.length = 0;
        decoder.overflowed = false;
    } else if (byte == 'O') {
        decoder.state = State::SingleShift;
    } else if (std::string_view("]P_^X").find(static_cast<char>(byte)) != std::string_view::npos) {
        decoder.state = State::String;
    } else if (!endsString) {
        return {InputKind::OtherKey};
    }
    return {};
}

} // namespace

Input decodeByte(InputDecoder& decoder, unsigned char byte) {
    using State = InputDecoder::State;
    if (byte == escape) {
        decoder.inString = decoder.state == State::String;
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
        return textByte(byte);
    case State::Escape:
        return afterEscape(decoder, byte);
    case State::SingleShift: {
        decoder.state = State::Ground;
        Input input;
        input.kind = arrowFromFinal(byte, input.arrow) ? InputKind::Press : InputKind::OtherKey;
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
            return finishControlSequence(
                std::string_view(decoder.sequence, static_cast<size_t>(decoder.length)), byte);
        }
        return {};
    case State::MouseBytes:
        if (--decoder.mouseBytesLeft > 0) {
            return {};
        }
        decoder.state = State::Ground;
        return {InputKind::Mouse};
    case State::String:
        if (byte == bell || byte == cancel || byte == substitute) {
            decoder.state = State::Ground;
        }
        return {};
    }
    return {};
}

} // namespace platform
