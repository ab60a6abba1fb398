#include "steering.h"

#include <chrono>
#include <queue>
#include <string>
#include <vector>

namespace {

struct Direction {
    const char* key; // as tmux names it
    int rows;
    int columns;
};

const Direction directions[] = {{"Up", -1, 0}, {"Down", 1, 0}, {"Left", 0, -1}, {"Right", 0, 1}};

constexpr int mazeRows = 9;
constexpr int mazeColumns = 28;

// The maze rows of the frame on screen, from its top wall.
std::vector<std::string> mazeOf(const std::vector<std::string>& lines) {
    const std::string wall(mazeColumns, '#');
    for (size_t top = 0; top + mazeRows < lines.size(); ++top) {
        if (lines[top].compare(0, wall.size(), wall) == 0 &&
            lines[top + mazeRows].compare(0, 6, "Scor: ") == 0) {
            return {lines.begin() + static_cast<long>(top),
                    lines.begin() + static_cast<long>(top + mazeRows)};
        }
    }
    return {};
}

size_t cellIndex(int row, int column) {
    return static_cast<size_t>(row) * mazeColumns + static_cast<size_t>(column);
}

char glyph(const std::vector<std::string>& maze, int row, int column) {
    if (row < 0 || row >= mazeRows || column < 0 ||
        static_cast<size_t>(column) >= maze[static_cast<size_t>(row)].size()) {
        return '#';
    }
    return maze[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

// The first step of a shortest way from the player's cell to a dot, as an
// index into `directions`, or -1 when no dot is left.
int towardsNearestDot(const std::vector<std::string>& maze, int row, int column) {
    struct Visit {
        int row;
        int column;
        int first;
    };
    std::vector<bool> seen(cellIndex(mazeRows, 0), false);
    std::queue<Visit> next;
    next.push({row, column, -1});
    seen[cellIndex(row, column)] = true;
    while (!next.empty()) {
        const Visit at = next.front();
        next.pop();
        if (glyph(maze, at.row, at.column) == '.') {
            return at.first;
        }
        for (int d = 0; d < 4; ++d) {
            const int r = at.row + directions[d].rows;
            const int c = at.column + directions[d].columns;
            if (glyph(maze, r, c) == '#' || seen[cellIndex(r, c)]) {
                continue;
            }
            seen[cellIndex(r, c)] = true;
            next.push({r, c, at.first < 0 ? d : at.first});
        }
    }
    return -1;
}

} // namespace

bool playToWin(const Pane& pane, double seconds) {
    // A key typed while a frame is on screen acts on the cell it shows; one
    // that arrives a frame late may turn the player a cell further on, into
    // a wall or a wrong way, which the next look puts right. A player that
    // stays put (stopped by a wall) gets the arrow again.
    using Clock = std::chrono::steady_clock;
    int heading = -1;
    Seen last;
    Clock::time_point lastMove = Clock::now();
    return waitFor(
        [&] {
            const std::vector<std::string> lines = screenLines(pane);
            const Seen seen = findFrame(lines);
            const std::vector<std::string> maze = mazeOf(lines);
            if (seen.score >= 500) {
                return true;
            }
            if (!seen.frame || seen.row < 0 || maze.empty()) {
                return false;
            }
            const bool moved = seen.row != last.row || seen.column != last.column;
            const bool still = !moved && Clock::now() - lastMove > std::chrono::milliseconds(150);
            if (moved || still) {
                last = seen;
                lastMove = Clock::now();
            }
            const int wanted = towardsNearestDot(maze, seen.row, seen.column);
            if (wanted >= 0 && (still || (moved && wanted != heading))) {
                tmux(pane, std::string("send-keys ") + directions[wanted].key);
                heading = wanted;
            }
            return false;
        },
        seconds);
}
