// A frame in the cells of a console screen buffer, and the part of it that
// changed since the last one.
#include "console.h"

#include "frame_update.h"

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

namespace {

bool sameCell(const CHAR_INFO& a, const CHAR_INFO& b) {
    return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
}

} // namespace

bool changedRegion(const std::vector<CHAR_INFO>& shown, const std::vector<CHAR_INFO>& next,
                   int columns, SMALL_RECT& region) {
    bool changed = false;
    for (size_t i = 0; i < next.size() && i < shown.size(); ++i) {
        if (sameCell(shown[i], next[i])) {
            continue;
        }
        const auto column = static_cast<SHORT>(i % static_cast<size_t>(columns));
        const auto line = static_cast<SHORT>(i / static_cast<size_t>(columns));
        if (!changed) {
            region = {column, line, column, line};
            changed = true;
        }
        region.Left = column < region.Left ? column : region.Left;
        region.Right = column > region.Right ? column : region.Right;
        region.Bottom = line; // lines come in order
    }
    return changed;
}

void cutRegion(const std::vector<CHAR_INFO>& cells, int columns, const SMALL_RECT& region,
               std::vector<CHAR_INFO>& cut) {
    cut.clear();
    for (int line = region.Top; line <= region.Bottom; ++line) {
        const auto from = cells.begin() + line * columns;
        cut.insert(cut.end(), from + region.Left, from + region.Right + 1);
    }
}

} // namespace platform
