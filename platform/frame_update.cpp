#include "frame_update.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace platform {
namespace {

const char beginFrame[] = "\x1b[?2026h";
const char endFrame[] = "\x1b[?2026l";
const char eraseLine[] = "\x1b[K"; // from the cursor to the line's end
constexpr Look ownLook = {};

// Unchanged cells shorter than this between two changes are written again:
// that is cheaper than moving the cursor over them.
constexpr size_t longestBridge = 5;

// Some of a frame's cells: their glyphs, and the look of each.
struct Cells {
    std::string_view text;
    const Look* looks;
};

Cells cellsOf(const Frame& frame) {
    return {frame.text, frame.looks.data()};
}

Cells nextLine(Cells& rest) {
    const size_t lineEnd = rest.text.find('\n');
    const Cells line = {rest.text.substr(0, lineEnd), rest.looks};
    const size_t taken = lineEnd == std::string_view::npos ? rest.text.size() : lineEnd + 1;
    rest.text.remove_prefix(taken);
    rest.looks += taken;
    return line;
}

// Turns the look the terminal draws in from `from` to `to`. From its own
// look, only what differs from it is named; from any other, the terminal's
// own is set first (0), since bold is never turned off alone.
void appendLook(Look from, Look to, std::string& bytes) {
    if (to == ownLook) {
        bytes.append("\x1b[m");
        return;
    }
    bytes.append(from == ownLook ? "\x1b[" : "\x1b[0;");
    if (to.bold) {
        bytes.append(to.colour == Colour::Default ? "1" : "1;");
    }
    if (to.colour != Colour::Default) {
        bytes.push_back('3');
        bytes.push_back(static_cast<char>('0' + static_cast<int>(to.colour)));
    }
    bytes.push_back('m');
}

// Appends `cells`' glyphs, each in its look, `look` being the one the
// terminal draws in before them, and after them.
void appendCells(Cells cells, Look& look, std::string& bytes) {
    for (size_t i = 0; i < cells.text.size(); ++i) {
        if (cells.looks[i] != look) {
            appendLook(look, cells.looks[i], bytes);
            look = cells.looks[i];
        }
        bytes.push_back(cells.text[i]);
    }
}

void backToOwnLook(Look& look, std::string& bytes) {
    if (look != ownLook) {
        appendLook(look, ownLook, bytes);
        look = ownLook;
    }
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
// where there is a line below to erase. Each line ends in the terminal's
// own look, so that every erase leaves its blanks in it.
void appendWholeFrame(Cells frame, int screenLines, std::string& bytes) {
    bytes.append("\x1b[H");
    Look look = ownLook;
    int lines = 0;
    while (!frame.text.empty()) {
        if (lines++ > 0) {
            bytes.push_back('\n');
        }
        bytes.append(eraseLine);
        appendCells(nextLine(frame), look, bytes);
        backToOwnLook(look, bytes);
    }
    if (screenLines == 0 || lines < screenLines) {
        bytes.append(lines > 0 ? "\n\x1b[J" : "\x1b[J");
    }
}

// The cells of one line that differ between `oldLine` and `line`: runs of
// new cells, each after a cursor move, then an erase of whatever the old
// line had beyond the new one.
void appendChangedCells(size_t row, Cells oldLine, Cells line, Look& look, std::string& bytes) {
    const auto differs = [&](size_t column) {
        return column >= oldLine.text.size() || oldLine.text[column] != line.text[column] ||
               oldLine.looks[column] != line.looks[column];
    };
    size_t column = 0;
    while (column < line.text.size()) {
        if (!differs(column)) {
            ++column;
            continue;
        }
        size_t lastChange = column;
        for (size_t next = column + 1;
             next < line.text.size() && next - lastChange <= longestBridge; ++next) {
            if (differs(next)) {
                lastChange = next;
            }
        }
        appendCursorMove(bytes, row, column);
        const Cells run = {line.text.substr(column, lastChange + 1 - column), line.looks + column};
        appendCells(run, look, bytes);
        column = lastChange + 1;
    }
    if (oldLine.text.size() > line.text.size()) {
        backToOwnLook(look, bytes);
        appendCursorMove(bytes, row, line.text.size());
        bytes.append(eraseLine);
    }
}

} // namespace

void composeFrameUpdate(const Frame& previous, bool known, const Frame& frame,
                        std::string_view under, std::string& bytes, int screenLines) {
    bytes.assign(beginFrame);
    if (!known) {
        appendWholeFrame(cellsOf(frame), screenLines, bytes);
        bytes.append(under);
    } else {
        Look look = ownLook;
        Cells oldRest = cellsOf(previous);
        Cells rest = cellsOf(frame);
        size_t row = 0;
        while (!rest.text.empty() || !oldRest.text.empty()) {
            const Cells oldLine = nextLine(oldRest);
            appendChangedCells(row++, oldLine, nextLine(rest), look, bytes);
        }
        backToOwnLook(look, bytes);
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

void fitFrame(const Frame& frame, int columns, int lines, bool colour, Frame& fitted) {
    clearFrame(fitted);
    Cells rest = cellsOf(frame);
    for (int line = 0; !rest.text.empty() && (lines == 0 || line < lines); ++line) {
        Cells cut = nextLine(rest);
        if (columns != 0) {
            cut.text = cut.text.substr(0, static_cast<size_t>(columns));
        }
        if (colour) {
            fitted.text.append(cut.text);
            fitted.looks.insert(fitted.looks.end(), cut.looks, cut.looks + cut.text.size());
        } else {
            appendCells(fitted, cut.text);
        }
        appendCells(fitted, "\n");
    }
}

void composeWholeFrame(const Frame& frame, std::string_view under, int columns, int lines,
                       bool colour, Frame& fitted, std::string& bytes) {
    Frame shown = frame;
    if (!under.empty()) {
        appendCells(shown, under);
        appendCells(shown, "\n");
    }
    fitFrame(shown, columns, lines, colour, fitted);
    composeFrameUpdate({}, false, fitted, "", bytes, lines);
    fitFrame(frame, columns, lines, colour, fitted);
}

bool colourWanted(const char* noColour, const char* terminal) {
    if (noColour != nullptr && *noColour != '\0') {
        return false;
    }
    if (terminal == nullptr) {
        return true;
    }
    const std::string_view kind = terminal;
    const auto endsWith = [kind](std::string_view end) {
        return kind.size() >= end.size() && kind.substr(kind.size() - end.size()) == end;
    };
    const bool decTerminal = kind.size() > 2 && kind.substr(0, 2) == "vt" &&
                             std::isdigit(static_cast<unsigned char>(kind[2])) != 0;
    const bool monochrome = endsWith("-m") || endsWith("-mono");
    return kind.find("color") != std::string_view::npos || (!decTerminal && !monochrome);
}

void composeKeptFrame(const Frame& frame, std::string& bytes) {
    bytes.clear();
    // Printed in whatever look the user's terminal was left in (underlined,
    // say): a frame with looks starts from the terminal's own.
    const bool hasLooks = std::any_of(frame.looks.begin(), frame.looks.end(),
                                      [](Look look) { return look != ownLook; });
    if (hasLooks) {
        bytes.append("\x1b[m");
    }
    Look look = ownLook;
    for (size_t i = 0; i < frame.text.size(); ++i) {
        if (frame.text[i] != '\n' && frame.looks[i] != look) {
            appendLook(look, frame.looks[i], bytes);
            look = frame.looks[i];
        }
        bytes.push_back(frame.text[i]);
    }
    backToOwnLook(look, bytes);
}

} // namespace platform
