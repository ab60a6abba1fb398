// What a terminal shows of the game: every byte the game writes goes
// through a real terminal emulator (libvterm), and the screen is read back
// as a grid of cells. A frame is the maze as the screen shows it, taken
// whenever a synchronized update has been applied whole, and, for output
// that has no such updates, whenever a read of it ends.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

constexpr int mazeRows = 9;
constexpr int mazeColumns = 28;

struct Frame {
    std::vector<std::string> rows; // the nine rows of the maze
    int score = -1;
    int row = -1; // where "@" is, or -1
    int column = -1;
};

struct TerminalSize {
    unsigned short rows = 24;
    unsigned short columns = 80;
};

// Reads a frame from `lines`, the maze rows then the score line; false when
// they are no frame.
bool readFrame(const std::vector<std::string>& lines, Frame& frame);

// The maze as a fresh game shows it in its first frame.
std::vector<std::string> firstMaze();

struct EmulatedTerminal; // libvterm and what is learned of it

struct ScreenReader {
    std::unique_ptr<EmulatedTerminal> terminal;
    // Each time the screen came to show a frame other than the last one.
    std::vector<Frame> frames;
    // The screen showed frames.back() when it was last looked at.
    bool showsFrame = false;

    ScreenReader();
    ~ScreenReader();
    ScreenReader(ScreenReader&& other) noexcept;
    ScreenReader& operator=(ScreenReader&& other) noexcept;
};

void openScreen(ScreenReader& reader, TerminalSize size);
// Feeds what the game wrote, as one read of it.
void feedScreen(ScreenReader& reader, const std::string& bytes);
// As a terminal whose window the user resized.
void resizeScreen(ScreenReader& reader, TerminalSize size);

// The text of every line of the screen, a blank for each empty cell.
std::vector<std::string> screenLines(const ScreenReader& reader);
// The frame the screen shows now, if it shows one.
bool frameOnScreen(const ScreenReader& reader, Frame& frame);
bool cursorVisible(const ScreenReader& reader);
bool onAlternateScreen(const ScreenReader& reader);
// How every cell of the screen is drawn, a line of text for each line of
// it and a letter for each cell (screen_looks.cpp), so that a test's
// expectations, and its failures, read as the screen does:
//   d                the terminal's own look: its default colour, nothing more
//   k r g y b m c w  one of the eight colours of SGR 30 to 37, in their order
//   (a capital)      the same, bold
//   ?                anything else: another colour, a background, reverse
//                    video, underline, italics, blink, strike-through
std::vector<std::string> screenLooks(const ScreenReader& reader);
// Where the cursor is: row and column, counted from 0.
std::pair<int, int> cursorPosition(const ScreenReader& reader);
// Has the program asked for mouse reports?
bool mouseReported(const ScreenReader& reader);
// What one turn of the wheel over the screen sends: the report the terminal
// makes of it where mouse reporting is on, and otherwise, as kitty 0.26
// does on the alternate screen whatever mode 1007 says, arrow keys.
std::string wheelTurn(const ScreenReader& reader, bool down);
// Is the terminal off the alternate screen, the game's own, and showing the
// text the user's screen had when the game last took its own?
bool showsUserScreenAgain(const ScreenReader& reader);
