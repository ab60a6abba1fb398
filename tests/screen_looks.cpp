// The look of each cell, as libvterm keeps it, in letters.
#include "emulated_terminal.h"
#include "screen_reader.h"

namespace {

// Bold raises the letter; a cell that no letter stands for is '?'.
char lookLetter(const VTermScreenCell& cell) {
    const VTermScreenCellAttrs& a = cell.attrs;
    // The background test asks whether the colour is marked as the default, so one set explicitly
    // gives '?' even if it looks the same.
    if (a.underline != 0 || a.italic != 0 || a.blink != 0 || a.reverse != 0 || a.strike != 0 ||
        !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) {
        return '?';
    }
    char letter = 'd';
    if (!VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) {
        // The index must stay below 8, as it picks from a string of eight letters: 1 gives 'r', 4
        // gives 'b'.
        if (!VTERM_COLOR_IS_INDEXED(&cell.fg) || cell.fg.indexed.idx >= 8) {
            return '?';
        }
        letter = "krgybmcw"[cell.fg.indexed.idx];
    }
    // Bold red turns 'r' into 'R', and bold in the default colour gives 'D'.
    return a.bold != 0 ? static_cast<char>(letter - 'a' + 'A') : letter;
}

} // namespace

std::vector<std::string> screenLooks(const ScreenReader& reader) {
    const EmulatedTerminal& terminal = *reader.terminal;
    int rows = 0;
    int columns = 0;
    // The size is asked for on each call, so the result follows a resize.
    vterm_get_size(terminal.vterm, &rows, &columns);
    std::vector<std::string> looks(static_cast<size_t>(rows), std::string(columns, 'd'));
    VTermScreenCell cell;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            vterm_screen_get_cell(terminal.screen, VTermPos{row, column}, &cell);
            looks[row][column] = lookLetter(cell);
        }
    }
    return looks;
}
