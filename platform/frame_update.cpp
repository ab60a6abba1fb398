#include "frame_update.h"

#include <charconv>

namespace platform {
namespace {

const char beginFrame[] = "\x1b[?2026h";
const char endFrame[] = "\x1b[?2026l";
const char eraseLine[] = "\x1b[K"; // from the cursor to the line's end

// Unchanged cells shorter than this between two changes are written again:
// that is cheaper than moving the cursor over them.
constexpr size_t longestBridge = 5;

std::string_view nextLine(std::string_view& text) {
    const size_t lineEnd = text.find('\n');
    const std::string_view line = text.substr(0, lineEnd);
    text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);
    return line;
}

// Moves the cursor to `row` and `column`, counted from 0.
void appendCursorMove(std::string& bytes, size_t row, size_t column) {
    char digits[24];
    bytes.append("\x1b[");
    bytes.append(digits, std::to_chars(digits, digits + sizeof digits, row + 1).ptr);
    if (column > 0) {
        bytes.push_back(';');
        bytes.append(digits, std::to_chars(digits, digits + sizeof digits, column + 1).ptr);
    }
    bytes.push_back('H');
}

// The whole frame from the top left corner, over a screen that may show
// anything: each line is erased before it is written, not after, since a
// line as wide as the window leaves the cursor on its last glyph, which an
// erase from there would take with it. The line end after the last line
// would scroll a screen no taller than the frame, so it is written only
// where there is a line below to erase.
void appendWholeFrame(std::string_view frame, int screenLines, std::string& bytes) {
    bytes.append("\x1b[H");
    int lines = 0;
    while (!frame.empty()) {
        if (lines++ > 0) {
            bytes.push_back('\n');
        }
        bytes.append(eraseLine);
        bytes.append(nextLine(frame));
    }
    if (screenLines == 0 || lines < screenLines) {
        bytes.append(lines > 0 ? "\n\x1b[J" : "\x1b[J");
    }
}

// The cells of one line that differ between `oldLine` and `line`: runs of
// new glyphs, each after a cursor move, then an erase of whatever the old
// line had beyond the new one.
void appendChangedCells(size_t row, std::string_view oldLine, std::string_view line,
                        std::string& bytes) {
    const auto differs = [&](size_t column) {
        return column >= oldLine.size() || oldLine[column] != line[column];
    };
    size_t column = 0;
    while (column < line.size()) {
        if (!differs(column)) {
            ++column;
            continue;
        }
        size_t lastChange = column;
        for (size_t next = column + 1; next < line.size() && next - lastChange <= longestBridge;
             ++next) {
            if (differs(next)) {
                lastChange = next;
            }
        }
        appendCursorMove(bytes, row, column);
        bytes.append(line.substr(column, lastChange + 1 - column));
        column = lastChange + 1;
    }
    if (oldLine.size() > line.size()) {
        appendCursorMove(bytes, row, line.size());
        bytes.append(eraseLine);
    }
}

} // namespace

void composeFrameUpdate(std::string_view previous, bool known, std::string_view frame,
                        std::string_view under, std::string& bytes, int screenLines) {
    bytes.assign(beginFrame);
    if (!known) {
        appendWholeFrame(frame, screenLines, bytes);
        bytes.append(under);
    } else {
        size_t row = 0;
        while (!frame.empty() || !previous.empty()) {
            const std::string_view oldLine = nextLine(previous);
            appendChangedCells(row++, oldLine, nextLine(frame), bytes);
        }
        if (!under.empty()) {
            appendCursorMove(bytes, row, 0);
            bytes.append(eraseLine);
            bytes.append(under);
        }
    }
    if (bytes.size() == sizeof beginFrame - 1) {
        bytes.clear(); // nothing to change
    } else {
        bytes.append(endFrame);
    }
}

void fitFrame(std::string_view frame, int columns, int lines, std::string& fitted) {
    fitted.clear();
    for (int line = 0; !frame.empty() && (lines == 0 || line < lines); ++line) {
        const std::string_view text = nextLine(frame);
        fitted.append(columns == 0 ? text : text.substr(0, static_cast<size_t>(columns)));
        fitted.push_back('\n');
    }
}

void composeWholeFrame(std::string_view frame, std::string_view under, int columns, int lines,
                       std::string& fitted, std::string& bytes) {
    std::string shown(frame);
    if (!under.empty()) {
        shown.append(under).push_back('\n');
    }
    fitFrame(shown, columns, lines, fitted);
    composeFrameUpdate("", false, fitted, "", bytes, lines);
    fitFrame(frame, columns, lines, fitted);
}

} // namespace platform
