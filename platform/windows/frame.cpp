// A frame in the cells of a console that does not understand escape
// sequences.
#include "console.h"

namespace platform {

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
