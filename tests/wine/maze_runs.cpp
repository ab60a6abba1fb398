/*
 * Replays the player's runs on its own copy of the first screen, blanking the cells passed and
 * counting their dots, then rewrites the score line and puts "@" at the end. Input it cannot
 * replay yields a single line of explanation in place of a screen.
 */
#include "maze_runs.h"

#include <cstdlib>

namespace {

char& at(std::vector<std::string>& screen, int top, const Cell& cell) {
    std::string& line = screen.at(static_cast<size_t>(top) + static_cast<size_t>(cell.row));
    return line.at(static_cast<size_t>(cell.column));
}

int towards(int from, int to) {
    return to > from ? 1 : to < from ? -1 : 0;
}

} // namespace

std::vector<std::string> screenAfterRuns(std::vector<std::string> first, int top,
                                         const std::vector<Cell>& path) {
    if (path.empty()) {
        return first;
    }
    const size_t scoreLine = static_cast<size_t>(top) + 9;
    const std::string scoreWord = "Scor: ";
    if (scoreLine >= first.size() ||
        first[scoreLine].compare(0, scoreWord.size(), scoreWord) != 0) {
        return {"no score line under the maze on the first screen"};
    }
    int dots = 0;
    at(first, top, path.front()) = ' ';
    for (size_t i = 1; i < path.size(); ++i) {
        Cell cell = path[i - 1];
        const Cell& to = path[i];
        if (cell.row != to.row && cell.column != to.column) {
            return {"a run that is no straight line"};
        }
        // Moves one cell a turn: from column 3 to 6 it visits 4, 5 and 6. The starting cell is
        // already blank, and a blanked cell adds nothing when crossed again.
        while (cell.row != to.row || cell.column != to.column) {
            cell.row += towards(cell.row, to.row);
            cell.column += towards(cell.column, to.column);
            char& glyph = at(first, top, cell);
            dots += glyph == '.' ? 1 : 0;
            glyph = ' ';
        }
    }
    at(first, top, path.back()) = '@';
    // "Scor: 120" and 3 dots give "Scor: 150".
    const int score = std::atoi(first[scoreLine].c_str() + scoreWord.size()) + 10 * dots;
    first[scoreLine] = scoreWord + std::to_string(score);
    return first;
}
