// A frame replaces the one before it without a whole-screen erase: consoles
// implement that erase by pushing the screen into the scrollback. Only what
// the previous picture left beside or below the new one is cleared.
#include "windows_console.h"

namespace platform {

void composeEscapedFrame(const std::string& picture, std::vector<size_t>& previousLengths,
                         bool& known, std::string& bytes) {
    const char* const clearToLineEnd = "\x1b[K";
    // Consoles that know synchronized output show the frame only once it is
    // complete; the others ignore the two marks.
    bytes.assign("\x1b[?2026h\x1b[H");
    size_t line = 0;
    for (size_t start = 0; start < picture.size(); ++line) {
        size_t end = picture.find('\n', start);
        if (end == std::string::npos) {
            end = picture.size();
        }
        const size_t length = end - start;
        bytes.append(picture, start, length);
        // Unknown, or longer before: the rest of the row may hold old glyphs.
        // A row below the previous picture was cleared with it.
        if (!known || (line < previousLengths.size() && previousLengths[line] > length)) {
            bytes.append(clearToLineEnd);
        }
        bytes.push_back('\n');
        if (line < previousLengths.size()) {
            previousLengths[line] = length;
        } else {
            previousLengths.push_back(length);
        }
        start = end + 1;
    }
    if (!known || previousLengths.size() > line) {
        bytes.append("\x1b[J");
    }
    previousLengths.resize(line);
    known = true;
    bytes.append("\x1b[?2026l");
}

void composeCells(const std::string& picture, int columns, int lines, WORD attributes,
                  std::vector<CHAR_INFO>& cells) {
    CHAR_INFO blank = {};
    blank.Char.UnicodeChar = L' ';
    blank.Attributes = attributes;
    cells.assign(static_cast<size_t>(columns) * static_cast<size_t>(lines), blank);
    int line = 0;
    int column = 0;
    for (const char c : picture) {
        if (c == '\n') {
            ++line;
            column = 0;
            continue;
        }
        if (line < lines && column < columns) {
            cells[static_cast<size_t>(line) * static_cast<size_t>(columns) +
                  static_cast<size_t>(column)]
                .Char.UnicodeChar = static_cast<unsigned char>(c);
        }
        ++column;
    }
}

} // namespace platform
