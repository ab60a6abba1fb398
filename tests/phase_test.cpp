// A key typed while a frame is on screen acts on the cell that frame shows:
// the game reads the keys after the pause that follows a frame, not before.
#include "play_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A run along a row of the maze, and an arrow typed the moment the screen
// shows the player at the cell where it is to turn. Had the key been taken
// one cell late, the player would turn one cell further on, or stop there
// against a wall.
struct Turn {
    const char* name;
    const char* toTheRow; // typed at the starting rest to reach the row, or nullptr
    int row;
    const char* along;
    int column;
    const char* turn;
    int endRow; // where the run after the turn ends
    int endColumn;
};

void PrintTo(const Turn& t, std::ostream* os) {
    *os << t.name;
}

class TurnWhereShown : public Play, public ::testing::WithParamInterface<Turn> {};

// One turn, from the starting rest of a fresh game.
void turnOnce(TerminalSession& session, const Turn& turn) {
    ASSERT_TRUE(waitUntilParked(session));
    if (turn.toTheRow != nullptr) {
        type(session, turn.toTheRow);
        ASSERT_NE(waitForFrame(session, session.reader.frames.size(),
                               [&](const Frame& f) { return f.row == turn.row; }),
                  nullptr);
        ASSERT_TRUE(waitUntilParked(session));
    }
    type(session, turn.along);
    const Frame* atTheCell = waitForFrame(session, session.reader.frames.size(),
                                          [&](const Frame& f) { return f.column == turn.column; });
    ASSERT_NE(atTheCell, nullptr);
    type(session, turn.turn);
    ASSERT_EQ(atTheCell, &session.reader.frames.back())
        << "the test saw the cell too late to type the key while it showed";
    ASSERT_EQ(atTheCell->row, turn.row);
    const size_t shownAt = session.reader.frames.size() - 1;
    ASSERT_TRUE(waitUntilParked(session));
    const Frame* end = frameShown(session);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->row, turn.endRow);
    EXPECT_EQ(end->column, turn.endColumn);
    const Frame& next = session.reader.frames.at(shownAt + 1);
    EXPECT_EQ(next.row, turn.row + 1) << "the move right after the key goes down";
    EXPECT_EQ(next.column, turn.column);
}

TEST_P(TurnWhereShown, TheTurnIsTakenAtTheCellOnScreen) {
    // Every time, not by luck: a few games in a row.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("game " + std::to_string(round + 1));
        if (round > 0) {
            closeSession(session);
            startSession(session, gameCommand());
            ASSERT_GT(session.game, 0);
        }
        turnOnce(session, GetParam());
        if (HasFatalFailure()) {
            return;
        }
    }
}

// The maze has three ways down from the rows the player runs along without
// meeting a wall: at column 5 from row 1, and through the openings at
// columns 7 and 21 of row 5.
INSTANTIATE_TEST_SUITE_P(
    ThreeWaysDown, TurnWhereShown,
    ::testing::Values(Turn{"Row1Column5", nullptr, 1, arrowRight, 5, arrowDown, 4, 5},
                      Turn{"Row4Column7", arrowDown, 4, arrowRight, 7, arrowDown, 6, 7},
                      Turn{"Row4Column21", arrowDown, 4, arrowRight, 21, arrowDown, 6, 21}),
    [](const ::testing::TestParamInfo<Turn>& tested) { return std::string(tested.param.name); });

} // namespace
