// The colours of the cells, read from the console itself by the probe: the
// game's screen while it plays, and the won frame kept on the user's screen.
#include "wine_console.h"

#include "probe_report.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The attributes each kind of cell must be drawn in.
struct Palette {
    unsigned long user; // the console's own, found before the game
    unsigned long wall;
    unsigned long dot;
    unsigned long player;
};

// What each case's options leave the game to make its colours from. Grey on
// black, Wine's own: walls magenta and dots red, both bright, "@" the
// user's grey made bright. Any other background, where no hue of the eight
// reads on every one, green on blue or black on grey: every cell in the
// user's own, "@" too, as under NO_COLOR.
Palette paletteOf(const std::string& options) {
    if (options.find("no-colour") != std::string::npos) {
        return {0x07, 0x07, 0x07, 0x07};
    }
    if (options.find("user-colours") != std::string::npos) {
        return {0x12, 0x12, 0x12, 0x12};
    }
    if (options.find("light-console") != std::string::npos) {
        return {0x70, 0x70, 0x70, 0x70};
    }
    return {0x07, 0x0d, 0x0c, 0x0f};
}

unsigned long expectedFor(char glyph, const Palette& palette) {
    switch (glyph) {
    case '#':
        return palette.wall;
    case '.':
        return palette.dot;
    case '@':
        return palette.player;
    default:
        return palette.user;
    }
}

struct WindowCells {
    std::vector<std::string> glyphs; // a line each, untrimmed
    std::vector<std::vector<unsigned long>> attributes;
};

WindowCells readCells(const std::string& path) {
    WindowCells cells;
    std::ifstream file(path);
    for (std::string glyphs, attributes;
         std::getline(file, glyphs) && std::getline(file, attributes);) {
        cells.glyphs.push_back(glyphs);
        std::istringstream words(attributes);
        std::vector<unsigned long> line;
        for (unsigned long attribute = 0; words >> std::hex >> attribute;) {
            line.push_back(attribute);
        }
        cells.attributes.push_back(line);
    }
    return cells;
}

std::string trimmed(std::string line) {
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

// Every cell of lines `from` to `to` (not included) whose attributes are
// not those its glyph's kind is drawn in, as text, the first few.
std::string wrongCells(const WindowCells& cells, size_t from, size_t to, const Palette& palette) {
    std::ostringstream wrong;
    int found = 0;
    for (size_t line = from; line < to && line < cells.glyphs.size(); ++line) {
        const std::string& glyphs = cells.glyphs[line];
        const std::vector<unsigned long>& attributes = cells.attributes[line];
        if (attributes.size() != glyphs.size()) {
            wrong << "line " << line << ": " << attributes.size() << " attributes for "
                  << glyphs.size() << " glyphs\n";
            continue;
        }
        for (size_t column = 0; column < glyphs.size(); ++column) {
            const unsigned long expected = expectedFor(glyphs[column], palette);
            if (attributes[column] != expected && found++ < 12) {
                wrong << "line " << line << ", column " << column << " '" << glyphs[column]
                      << "': " << std::hex << attributes[column] << ", not " << expected << std::dec
                      << "\n";
            }
        }
    }
    if (found > 12) {
        wrong << "and " << found - 12 << " more\n";
    }
    return wrong.str();
}

} // namespace

std::string WineConsole::dumpCells(const std::string& name) {
    const std::string dumped = "dumped " + name;
    send("cells " + name);
    const bool done = waitFor([&] {
        const std::vector<std::string> lines = reportLines(file("report"));
        return std::find(lines.begin(), lines.end(), dumped) != lines.end();
    });
    EXPECT_TRUE(done) << "the probe did not read the console's cells";
    return file(("cells-" + name).c_str());
}

void WineConsole::checkColours(const std::string& name, const std::vector<std::string>& expected) {
    const Palette palette = paletteOf(GetParam().options);
    const WindowCells cells = readCells(dumpCells(name));
    ASSERT_GE(cells.glyphs.size(), expected.size()) << "a window of too few lines";
    // The buffer read is the one the pane shows.
    for (size_t line = 0; line < expected.size(); ++line) {
        ASSERT_EQ(trimmed(cells.glyphs[line]), expected[line]) << "line " << line;
    }
    const std::string wrong = wrongCells(cells, 0, cells.glyphs.size(), palette);
    EXPECT_TRUE(wrong.empty()) << "cells of the " << name << " screen in the wrong colours:\n"
                               << wrong;
}

void WineConsole::checkKeptColours() {
    const Palette palette = paletteOf(GetParam().options);
    const WindowCells cells = readCells(dumpCells("kept"));
    // The kept frame is the last one: on the escape-sequence path, Wine's
    // copy of the screen also holds the frames, which it never left.
    const auto score =
        std::find_if(cells.glyphs.rbegin(), cells.glyphs.rend(), [](const std::string& line) {
            return line.compare(0, 10, "Scor: 500 ") == 0;
        });
    ASSERT_NE(score, cells.glyphs.rend()) << "no kept frame on the user's screen";
    const auto to = static_cast<size_t>(cells.glyphs.rend() - score);
    ASSERT_GE(to, wonFrame.size());
    const size_t from = to - wonFrame.size();
    // With escape sequences, Wine's copy of the screen holds the one that
    // left the game's screen as text, where the frame's first line goes on
    // from, after what the game's frames left there.
    const bool escapes = std::string(GetParam().game) == "labirint.exe";
    for (size_t line = from; line < to; ++line) {
        std::string glyphs = trimmed(cells.glyphs[line]);
        const std::string& kept = wonFrame[line - from];
        if (escapes && line == from && glyphs.size() > kept.size()) {
            glyphs.erase(0, glyphs.size() - kept.size());
        }
        ASSERT_EQ(glyphs, kept) << "line " << line << ": " << cells.glyphs[line];
    }
    const std::string wrong = wrongCells(cells, from, to, palette);
    EXPECT_TRUE(wrong.empty()) << "cells of the kept frame in the wrong colours:\n" << wrong;
}
