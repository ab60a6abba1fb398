/*
 * Bytes go through libvterm, which keeps the grid of cells, while its callbacks note the cursor,
 * the alternate screen and mouse reporting in the same EmulatedTerminal. Feeding cuts the bytes at
 * a few marks, so that the screen is looked at when a synchronized update ends, or at the end of a
 * feed outside one. A look adds to the reader's frames when the maze or score differs from the
 * last. openScreen must come first, since it makes the terminal that feeding, resizing and the
 * queries on a reader use.
 */
#include "screen_reader.h"

#include "emulated_terminal.h"

#include <algorithm>
#include <cstdlib>

// These are defaulted here because the header only declares EmulatedTerminal, and unique_ptr needs
// the whole type to delete it.
ScreenReader::ScreenReader() = default;
ScreenReader::~ScreenReader() = default;
ScreenReader::ScreenReader(ScreenReader&&) noexcept = default;
ScreenReader& ScreenReader::operator=(ScreenReader&&) noexcept = default;

namespace {

// The marks the reader acts on, all of one length. libvterm itself ignores
// synchronized output, and switches to the alternate screen before anyone
// could read the user's screen it hides.
const std::string beginUpdate = "\x1b[?2026h";
const std::string endUpdate = "\x1b[?2026l";
const std::string enterAlternateScreen = "\x1b[?1049h";
// ESC, '[' and '?', four digits and a letter make 8 bytes. A mark of another length would never
// equal the piece feedScreen cuts out.
constexpr size_t markLength = 8;

int noteProperty(VTermProp property, VTermValue* value, void* user) {
    auto* terminal = static_cast<EmulatedTerminal*>(user);
    if (property == VTERM_PROP_CURSORVISIBLE) {
        terminal->cursorVisible = value->boolean != 0;
    } else if (property == VTERM_PROP_ALTSCREEN) {
        terminal->alternateScreen = value->boolean != 0;
    } else if (property == VTERM_PROP_MOUSE) {
        terminal->mouse = value->number;
    }
    // 1 accepts the change; on 0 libvterm would not store the new value.
    return 1;
}

// The terminal's answers to the game's questions are dropped: a session
// answers only what its test types. Kept only for what a test asks of the
// terminal itself, such as the report of a turn of the wheel.
void keepAnswer(const char* bytes, size_t count, void* user) {
    static_cast<EmulatedTerminal*>(user)->answer.append(bytes, count);
}

// libvterm keeps a pointer to this table, so it has to outlive every terminal.
const VTermScreenCallbacks callbacks = {
    nullptr, nullptr, nullptr, noteProperty, nullptr, nullptr, nullptr, nullptr,
};

bool looksLikeMazeRow(const std::string& line) {
    return line.size() == static_cast<size_t>(mazeColumns) && line.front() == '#' &&
           line.back() == '#';
}

std::string withoutTrailingBlanks(std::string line) {
    // For a line of blanks the search gives npos, and npos + 1 wraps to 0, so the whole line goes.
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

// Looks at the screen if it changed since the last look: a frame becomes
// the next one unless the screen went on showing the last.
void lookAtScreen(ScreenReader& reader) {
    EmulatedTerminal& terminal = *reader.terminal;
    std::vector<std::string> lines = screenLines(reader);
    if (lines == terminal.lastLook) {
        return;
    }
    terminal.lastLook = std::move(lines);
    Frame frame;
    const bool showedFrame = reader.showsFrame;
    reader.showsFrame = readFrame(terminal.lastLook, frame);
    // showedFrame is tested first, which keeps back() from an empty list. It also makes a frame
    // count again when something else covered the screen in between. The place of "@" needs no
    // test of its own, being part of the rows.
    if (reader.showsFrame && (!showedFrame || reader.frames.back().rows != frame.rows ||
                              reader.frames.back().score != frame.score)) {
        reader.frames.push_back(std::move(frame));
    }
}

void feedBytes(EmulatedTerminal& terminal, const std::string& bytes, size_t from, size_t to) {
    if (to > from) {
        vterm_input_write(terminal.vterm, bytes.data() + from, to - from);
    }
}

} // namespace

bool readFrame(const std::vector<std::string>& lines, Frame& frame) {
    const std::string prefix = "Scor: ";
    // The score stands on the line below the maze, so at least mazeRows + 1 lines are needed.
    if (lines.size() <= static_cast<size_t>(mazeRows) ||
        lines[mazeRows].compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    frame.rows.clear();
    for (int r = 0; r < mazeRows; ++r) {
        frame.rows.push_back(withoutTrailingBlanks(lines[r]));
    }
    // By now the frame's rows are replaced, so a caller must not use the frame after false.
    if (!std::all_of(frame.rows.begin(), frame.rows.end(), looksLikeMazeRow)) {
        return false;
    }
    // atoi stops at the blanks that fill up the line: "Scor: 10   " gives 10.
    frame.score = std::atoi(lines[mazeRows].c_str() + prefix.size());
    frame.row = -1;
    frame.column = -1;
    for (int r = 0; r < mazeRows && frame.row < 0; ++r) {
        const size_t c = frame.rows[r].find('@');
        if (c != std::string::npos) {
            frame.row = r;
            frame.column = static_cast<int>(c);
        }
    }
    return true;
}

std::vector<std::string> firstMaze() {
    return {
        "############################", "#@                        .#",
        "#                     .###.#", "#                 ####.###.#",
        "#               ...........#", "#######.#############.######",
        "#..#....................#..#", "#....##################....#",
        "############################",
    };
}

void openScreen(ScreenReader& reader, TerminalSize size) {
    reader.terminal = std::make_unique<EmulatedTerminal>();
    EmulatedTerminal& terminal = *reader.terminal;
    terminal.vterm = vterm_new(size.rows, size.columns);
    vterm_set_utf8(terminal.vterm, 1);
    vterm_output_set_callback(terminal.vterm, keepAnswer, &terminal);
    terminal.screen = vterm_obtain_screen(terminal.vterm);
    // Without this libvterm has no second buffer, and the game would draw over the user's screen.
    vterm_screen_enable_altscreen(terminal.screen, 1);
    vterm_screen_set_callbacks(terminal.screen, &callbacks, &terminal);
    // The reset comes after the callbacks are set, so that the starting properties, such as a
    // visible cursor, reach noteProperty.
    vterm_screen_reset(terminal.screen, 1);
    terminal.lastLook = screenLines(reader);
    terminal.userScreen = terminal.lastLook;
}

void feedScreen(ScreenReader& reader, const std::string& bytes) {
    EmulatedTerminal& terminal = *reader.terminal;
    // A mark may be cut in two by a read: look for it in the end of the
    // bytes fed before too, which never holds a whole one.
    const std::string text = terminal.carried + bytes;
    // The carried bytes reached the terminal in the call before; they are here only to be
    // searched, and fed again they would be drawn twice.
    size_t fed = terminal.carried.size();
    for (size_t at = text.find("\x1b[?", 0);
         at != std::string::npos && at + markLength <= text.size();
         at = text.find("\x1b[?", at + 1)) {
        const std::string mark = text.substr(at, markLength);
        if (mark != beginUpdate && mark != endUpdate && mark != enterAlternateScreen) {
            continue;
        }
        // Everything before the mark goes in first, so the screen read below is the one just
        // before the switch. A mark begun in the last feed lies before fed, and then nothing is
        // left to feed here.
        feedBytes(terminal, text, fed, at);
        // Asked for again on the alternate screen, the switch must not record the game's screen as
        // the user's.
        if (mark == enterAlternateScreen && !terminal.alternateScreen) {
            terminal.userScreen = screenLines(reader);
        }
        // With seven bytes of a mark carried over, at is 0 and fed is 7: fed stays 7, and only the
        // final letter is fed below.
        fed = std::max(fed, at);
        feedBytes(terminal, text, fed, at + markLength);
        fed = at + markLength;
        terminal.insideUpdate = mark == beginUpdate;
        if (mark == endUpdate) {
            // Looking here, before the rest of the bytes, gives two updates in one read a frame
            // each.
            lookAtScreen(reader);
        }
    }
    feedBytes(terminal, text, fed, text.size());
    terminal.answer.clear();
    // At most seven bytes are kept, one short of a mark, so no mark is acted on twice. A shorter
    // text is kept whole.
    terminal.carried = text.substr(text.size() - std::min(text.size(), markLength - 1));
    // A read that ends inside an update may leave a half-drawn maze, so the look waits for the end
    // mark.
    if (!terminal.insideUpdate) {
        lookAtScreen(reader);
    }
}

void resizeScreen(ScreenReader& reader, TerminalSize size) {
    // No look is taken here: a frame changed by the new size is noted at a later feed.
    vterm_set_size(reader.terminal->vterm, size.rows, size.columns);
}

std::vector<std::string> screenLines(const ScreenReader& reader) {
    const EmulatedTerminal& terminal = *reader.terminal;
    int rows = 0;
    int columns = 0;
    vterm_get_size(terminal.vterm, &rows, &columns);
    std::vector<std::string> lines(static_cast<size_t>(rows), std::string(columns, ' '));
    VTermScreenCell cell;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            vterm_screen_get_cell(terminal.screen, VTermPos{row, column}, &cell);
            const uint32_t glyph = cell.chars[0];
            if (glyph != 0) {
                // Each cell gives exactly one char, so an index in the string is a column on the
                // screen; a glyph outside ASCII becomes '?'.
                lines[row][column] = glyph < 0x80 ? static_cast<char>(glyph) : '?';
            }
        }
    }
    return lines;
}

bool frameOnScreen(const ScreenReader& reader, Frame& frame) {
    return readFrame(screenLines(reader), frame);
}

bool cursorVisible(const ScreenReader& reader) {
    return reader.terminal->cursorVisible;
}

bool onAlternateScreen(const ScreenReader& reader) {
    return reader.terminal->alternateScreen;
}

std::pair<int, int> cursorPosition(const ScreenReader& reader) {
    VTermPos position = {};
    vterm_state_get_cursorpos(vterm_obtain_state(reader.terminal->vterm), &position);
    return {position.row, position.col};
}

bool mouseReported(const ScreenReader& reader) {
    return reader.terminal->mouse != VTERM_PROP_MOUSE_NONE;
}

std::string wheelTurn(const ScreenReader& reader, bool down) {
    // The reader is const, but the terminal behind its pointer is not: asking for a report moves
    // the emulated mouse.
    EmulatedTerminal& terminal = *reader.terminal;
    if (!mouseReported(reader)) {
        return down ? "\x1b[B\x1b[B\x1b[B" : "\x1b[A\x1b[A\x1b[A";
    }
    terminal.answer.clear();
    vterm_mouse_move(terminal.vterm, 3, 5, VTERM_MOD_NONE);
    // Buttons 4 and 5 are the wheel turned up and down; a turn is a press without a release.
    vterm_mouse_button(terminal.vterm, down ? 5 : 4, true, VTERM_MOD_NONE);
    std::string report;
    // The swap also leaves answer empty for the next question.
    report.swap(terminal.answer);
    return report;
}

namespace {

// The text of a screen, whatever its size: lines without the blanks at
// their end, and without the blank lines at the end.
std::vector<std::string> text(std::vector<std::string> lines) {
    for (std::string& line : lines) {
        line = withoutTrailingBlanks(line);
    }
    // Blank lines between others stay, so text moved up or down still differs.
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    return lines;
}

} // namespace

// The user may have resized the window meanwhile.
bool showsUserScreenAgain(const ScreenReader& reader) {
    // Only text is compared, not colours, and a window made taller adds just blank lines, which
    // are cut off on both sides.
    return !reader.terminal->alternateScreen &&
           text(screenLines(reader)) == text(reader.terminal->userScreen);
}
