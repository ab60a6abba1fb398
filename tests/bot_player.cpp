// A player that plays to win, steering by what the screen shows.
#include "terminal_session.h"

#include <queue>
#include <utility>

const char* const arrowUp = "\x1b[A";
const char* const arrowDown = "\x1b[B";
const char* const arrowLeft = "\x1b[D";
const char* const arrowRight = "\x1b[C";

namespace {

struct Step {
    int rows;
    int columns;
    const char* key;
};

const Step steps[] = {{-1, 0, arrowUp}, {1, 0, arrowDown}, {0, -1, arrowLeft}, {0, 1, arrowRight}};

bool open(const Frame& frame, int row, int column) {
    return row >= 0 && row < mazeRows && column >= 0 && column < mazeColumns &&
           frame.rows[row][column] != '#';
}

// The first step of a shortest path from (row, column) to the nearest dot
// other than the one there, or -1.
int firstStepToADot(const Frame& frame, int row, int column) {
    std::vector<int> firstStep(mazeRows * mazeColumns, -2);
    std::queue<std::pair<int, int>> pending;
    firstStep[row * mazeColumns + column] = -1;
    pending.push({row, column});
    while (!pending.empty()) {
        const auto [r, c] = pending.front();
        pending.pop();
        const int via = firstStep[r * mazeColumns + c];
        if (via >= 0 && frame.rows[r][c] == '.') {
            return via;
        }
        for (int s = 0; s < 4; ++s) {
            const int nr = r + steps[s].rows;
            const int nc = c + steps[s].columns;
            if (open(frame, nr, nc) && firstStep[nr * mazeColumns + nc] == -2) {
                firstStep[nr * mazeColumns + nc] = via >= 0 ? via : s;
                pending.push({nr, nc});
            }
        }
    }
    return -1;
}

} // namespace

std::string released(const char* arrow) {
    return std::string("\x1b[1;1:3") + arrow[2];
}

bool playToWin(TerminalSession& session, double seconds, bool releases) {
    // The direction the game moves in: unknown at first, then the last arrow
    // typed. A key typed while a frame is on screen is read after the pause
    // that follows it, and steers the move from the cell that frame shows.
    int heading = -1;
    size_t seen = 0;
    int expectedRow = -1;
    int expectedColumn = -1;
    const std::vector<Frame>& frames = session.reader.frames;
    return waitUntil(
        session,
        [&] {
            if (frames.size() == seen) {
                return false;
            }
            seen = frames.size();
            const Frame& now = frames.back();
            if (now.score >= 500) {
                return true;
            }
            const int wanted = now.row < 0 ? -1 : firstStepToADot(now, now.row, now.column);
            if (wanted < 0) {
                return false;
            }
            // A key that arrived late, or frames that came in a burst: type
            // the wanted arrow again even if it is the one believed in force.
            const bool surprised = now.row != expectedRow || now.column != expectedColumn;
            if (wanted != heading || surprised) {
                type(session, releases ? steps[wanted].key + released(steps[wanted].key)
                                       : std::string(steps[wanted].key));
                heading = wanted;
            }
            expectedRow = now.row + steps[wanted].rows;
            expectedColumn = now.column + steps[wanted].columns;
            return false;
        },
        seconds);
}
