// A frame in the cells of a console screen buffer, in the colours made from
// the user's where they show, and the part of it that changed since the
// last one; the won frame as the user's screen keeps it.
#include "console.h"

#include "frame_update.h"

#include <string_view>

namespace platform {
namespace {

constexpr WORD hueBits = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
constexpr WORD foregroundBits = hueBits | FOREGROUND_INTENSITY;

// The foreground of each colour, in the order of Colour.
constexpr WORD hues[] = {
    0,
    FOREGROUND_RED,
    FOREGROUND_GREEN,
    FOREGROUND_RED | FOREGROUND_GREEN,
    FOREGROUND_BLUE,
    FOREGROUND_RED | FOREGROUND_BLUE,
    FOREGROUND_GREEN | FOREGROUND_BLUE,
    hueBits,
};

// Where the next glyph goes.
struct Pen {
    int line = 0;
    int column = 0;
};

// The looks of `frame`'s cells, or null for a frame of text alone.
const Look* looksOf(const Frame& frame) {
    return frame.looks.size() == frame.text.size() ? frame.looks.data() : nullptr;
}

// Puts `text`'s glyphs into the cells of a `columns` by `lines` window from
// `pen` on, each from its look where `colour` (and `looks` not null), and
// moves `pen` past them.
void drawText(std::string_view text, const Look* looks, WORD attributes, bool colour, int columns,
              int lines, Pen& pen, std::vector<CHAR_INFO>& cells) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++pen.line;
            pen.column = 0;
            continue;
        }
        if (pen.line < lines && pen.column < columns) {
            CHAR_INFO& cell = cells[static_cast<size_t>(pen.line) * static_cast<size_t>(columns) +
                                    static_cast<size_t>(pen.column)];
            cell.Char.UnicodeChar = static_cast<unsigned char>(text[i]);
            if (colour && looks != nullptr) {
                cell.Attributes = attributesOf(looks[i], attributes);
            }
        }
        ++pen.column;
    }
}

} // namespace

bool looksShownOn(WORD attributes) {
    // No colour of the eight reads on every background the console can
    // have: on blue, red dots were 1.35:1 (the user's white, 7.3:1), and
    // on a light background a bright "@" turns the user's black dark grey,
    // fainter than the text around it. The user's own colours read on the
    // user's background, and black is the one the looks were chosen for.
    const WORD background = BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE |
                            BACKGROUND_INTENSITY | COMMON_LVB_REVERSE_VIDEO;
    return (attributes & background) == 0;
}

WORD attributesOf(Look look, WORD attributes) {
    auto glyph = static_cast<WORD>(attributes & foregroundBits);
    // Black would not show on the black the looks are drawn on: a black
    // glyph keeps the user's foreground.
    if (look.colour != Colour::Default && look.colour != Colour::Black) {
        glyph = hues[static_cast<size_t>(look.colour)];
    }
    if (look.bold) {
        glyph = static_cast<WORD>(glyph | FOREGROUND_INTENSITY);
    }
    return static_cast<WORD>((attributes & ~foregroundBits) | glyph);
}

void composeCells(const Frame& frame, const std::string& under, int columns, int lines,
                  WORD attributes, bool colour, std::vector<CHAR_INFO>& cells) {
    CHAR_INFO blank = {};
    blank.Char.UnicodeChar = L' ';
    blank.Attributes = attributes;
    cells.assign(static_cast<size_t>(columns) * static_cast<size_t>(lines), blank);
    Pen pen;
    drawText(frame.text, looksOf(frame), attributes, colour, columns, lines, pen, cells);
    // The prompt in the user's own colours.
    drawText(under, nullptr, attributes, colour, columns, lines, pen, cells);
}

void composeKeptRuns(const Frame& frame, WORD attributes, bool colour, std::string& text,
                     std::vector<KeptRun>& runs) {
    text.clear();
    runs.clear();
    const Look* const looks = looksOf(frame);
    for (size_t i = 0; i < frame.text.size(); ++i) {
        const char glyph = frame.text[i];
        const WORD cell = colour && looks != nullptr && glyph != '\n'
                              ? attributesOf(looks[i], attributes)
                              : attributes;
        if (runs.empty() || runs.back().attributes != cell) {
            runs.push_back({text.size(), cell});
        }
        if (glyph == '\n') {
            // In the user's own modes but for processed output: a line end
            // that only moves down (DISABLE_NEWLINE_AUTO_RETURN) needs the
            // carriage return beside it.
            text.push_back('\r');
        }
        text.push_back(glyph);
        runs.back().end = text.size();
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
