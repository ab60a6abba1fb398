#include "frame_update.h"

namespace platform {
namespace {

std::string_view nextLine(std::string_view& text) {
    const size_t lineEnd = text.find('\n');
    const std::string_view line = text.substr(0, lineEnd);
    text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);
    return line;
}

} // namespace

void composeFrameUpdate(std::string_view previous, bool known, std::string_view frame,
                        std::string_view under, std::string& bytes) {
    const char eraseLine[] = "\x1b[K"; // from the cursor, at the line's start
    bytes.assign("\x1b[?2026h\x1b[H");
    while (!frame.empty()) {
        // A line below the previous frame was erased with it.
        const bool hadLine = !previous.empty();
        const std::string_view oldLine = nextLine(previous);
        const std::string_view line = nextLine(frame);
        // Erased before it is written, not after: a line as wide as the
        // window leaves the cursor on its last glyph, which an erase from
        // there would take with it.
        if (!known || (hadLine && oldLine.size() > line.size())) {
            bytes.append(eraseLine);
        }
        bytes.append(line);
        bytes.push_back('\n');
    }
    if (!known || !previous.empty()) {
        bytes.append("\x1b[J");
    }
    bytes.append(under);
    bytes.append("\x1b[?2026l");
}

} // namespace platform
