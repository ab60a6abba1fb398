/*
 * Checks the starting maze, the position and win checks, and what a move does to the grid, the
 * score and the player's record. Grid, score and direction are globals that the program changes in
 * place, so the cases that depend on them run in a fixture that copies them first and writes them
 * back afterwards. The table of moves builds the whole grid it expects and compares every byte,
 * while the last case plays random walks and tests after each step what must hold in any reachable
 * game.
 */
#include "game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <queue>
#include <random>
#include <string>
#include <vector>

namespace {

// The program has no reset: every case starts from the load-time state and
// puts it back afterwards, so the cases stay independent of their order.
class FreshGame : public ::testing::Test {
  protected:
    void SetUp() override {
        std::memcpy(savedMap, harta, sizeof harta);
        savedScore = scor;
        savedDirection = directie;
    }
    void TearDown() override {
        std::memcpy(harta, savedMap, sizeof harta);
        scor = savedScore;
        directie = savedDirection;
    }

    static char cell(int row, int column) {
        return harta[indexCelula(row, column)];
    }

  private:
    char savedMap[M * N] = {};
    int savedScore = 0;
    int savedDirection = 0;
};

// ---- The stock maze --------------------------------------------------------

struct CellRun {
    // Both ends are inclusive columns: {0, 27} covers 28 cells and {22, 22} just one.
    int first;
    int last;
    char glyph;
};

// The maze as runs of cells, written independently of the literal in the
// program so that a miscounted run of spaces shows up.
const std::vector<std::vector<CellRun>> stockRuns = {
    {{0, 27, CAMP_PERETE}},
    {{0, 0, '#'}, {1, 25, ' '}, {26, 26, '.'}, {27, 27, '#'}},
    {{0, 0, '#'}, {1, 21, ' '}, {22, 22, '.'}, {23, 25, '#'}, {26, 26, '.'}, {27, 27, '#'}},
    {{0, 0, '#'},
     {1, 17, ' '},
     {18, 21, '#'},
     {22, 22, '.'},
     {23, 25, '#'},
     {26, 26, '.'},
     {27, 27, '#'}},
    {{0, 0, '#'}, {1, 15, ' '}, {16, 26, '.'}, {27, 27, '#'}},
    {{0, 6, '#'}, {7, 7, '.'}, {8, 20, '#'}, {21, 21, '.'}, {22, 27, '#'}},
    {{0, 0, '#'},
     {1, 2, '.'},
     {3, 3, '#'},
     {4, 23, '.'},
     {24, 24, '#'},
     {25, 26, '.'},
     {27, 27, '#'}},
    {{0, 0, '#'}, {1, 4, '.'}, {5, 22, '#'}, {23, 26, '.'}, {27, 27, '#'}},
    {{0, 27, '#'}},
};

TEST_F(FreshGame, StockMazeMatchesItsCellRuns) {
    // Has to stop the test on failure, since the loop below indexes stockRuns by row.
    ASSERT_EQ(stockRuns.size(), static_cast<size_t>(RANDURI_LABIRINT));
    for (int row = 0; row < RANDURI_LABIRINT; ++row) {
        for (const CellRun& run : stockRuns[row]) {
            for (int column = run.first; column <= run.last; ++column) {
                EXPECT_EQ(cell(row, column), run.glyph) << "row " << row << ", column " << column;
            }
        }
        // A length of 28 also proves that no NUL sits inside the row, which would cut its text
        // short when drawn.
        EXPECT_EQ(std::strlen(randHarta(row)), 28U) << "row " << row;
        EXPECT_EQ(cell(row, 28), '\0') << "row " << row;
    }
}

TEST_F(FreshGame, RowsBelowTheMazeAreEmpty) {
    for (int row = RANDURI_LABIRINT; row < M; ++row) {
        for (int column = 0; column < N; ++column) {
            ASSERT_EQ(cell(row, column), '\0') << "row " << row << ", column " << column;
        }
    }
}

TEST_F(FreshGame, StartsWithFiftyDotsNoScoreAndFacingLeft) {
    const int dotsPerRow[RANDURI_LABIRINT] = {0, 1, 2, 2, 11, 2, 24, 8, 0};
    int total = 0;
    for (int row = 0; row < RANDURI_LABIRINT; ++row) {
        const std::string text = randHarta(row);
        const int dots = static_cast<int>(std::count(text.begin(), text.end(), CAMP_PUNCT));
        EXPECT_EQ(dots, dotsPerRow[row]) << "row " << row;
        total += dots;
    }
    EXPECT_EQ(total, 50);
    // 50 dots at 10 points each make exactly 500, so the game is won only by eating the last dot.
    EXPECT_EQ(total * PUNCTE_PE_PUNCT, SCOR_CASTIGATOR);
    EXPECT_EQ(scor, 0);
    EXPECT_EQ(directie, LEFT);
    // The explicit length keeps the NUL bytes in the string, so the search covers all 841 cells
    // and not just row 0.
    EXPECT_EQ(std::string(harta, sizeof harta).find(ZORBIN), std::string::npos);
}

// A breadth-first flood from the start cell, (1, 2), through everything that is not a wall. The
// neighbours are looked up without a range check, which works only because walls close the maze on
// all four sides; a gap in them would let the flood run out of the grid.
TEST_F(FreshGame, EveryDotIsReachableFromTheStartCell) {
    std::vector<bool> seen(M * N, false);
    std::queue<int> pending;
    pending.push(indexCelula(1, 2));
    seen[indexCelula(1, 2)] = true;
    int open = 0;
    int dots = 0;
    while (!pending.empty()) {
        const int here = pending.front();
        pending.pop();
        ++open;
        dots += harta[here] == CAMP_PUNCT ? 1 : 0;
        for (const int step : {-1, 1, -N, N}) {
            const int next = here + step;
            if (harta[next] != CAMP_PERETE && !seen[next]) {
                // Marked when queued rather than when visited, so a cell with several open
                // neighbours is queued and counted once.
                seen[next] = true;
                pending.push(next);
            }
        }
    }
    // Rows 1 to 7 have 26 + 23 + 19 + 26 + 2 + 24 + 8 = 128 cells that are not walls, so the flood
    // leaves no open cell out.
    EXPECT_EQ(open, 128);
    EXPECT_EQ(dots, 50);
}

// The direction codes are numbered in their own order, not in the order the
// keys are polled.
static_assert(LEFT == 1 && RIGHT == 2 && UP == 3 && DOWN == 4);

// ---- The checks -------------------------------------------------------------

struct PositionCase {
    int row;
    int column;
    bool valid;
};

TEST(PositionCheck, AcceptsExactlyRowsZeroToNineAndColumnsZeroToTwentyNine) {
    const PositionCase cases[] = {
        {0, 0, true},    {9, 29, true},  {9, 0, true},    {0, 29, true},  {4, 14, true},
        {-1, 0, false},  {0, -1, false}, {10, 0, false},  {0, 30, false}, {10, 30, false},
        {-1, -1, false}, {9, 30, false}, {10, 29, false},
    };
    for (const PositionCase& c : cases) {
        EXPECT_EQ(validarePozitie(c.row, c.column), c.valid) << c.row << ", " << c.column;
    }
}

TEST(PositionCheck, EveryAcceptedPositionLiesInsideTheGrid) {
    // Both ranges start below zero and end past the last accepted row, 9, and column, 29. The
    // highest accepted cell is 9 * 29 + 29 = 290, well under the grid's 841.
    for (int row = -2; row <= 12; ++row) {
        for (int column = -2; column <= 32; ++column) {
            if (validarePozitie(row, column)) {
                EXPECT_GE(indexCelula(row, column), 0);
                EXPECT_LT(indexCelula(row, column), M * N);
            }
        }
    }
    // Column 29 of row 3 is 3 * 29 + 29 = 116, the same byte as 4 * 29 + 0.
    EXPECT_EQ(indexCelula(3, 29), indexCelula(4, 0));
}

// 499 cannot come up in play, where points arrive in tens, but it pins the threshold from just
// below.
TEST(WinCheck, IsWonFromFiveHundredPoints) {
    const struct {
        int score;
        bool won;
    } cases[] = {{0, false}, {10, false}, {499, false}, {500, true}, {510, true}, {-10, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(validareCastig(c.score), c.won) << c.score;
    }
}

// ---- Moves ------------------------------------------------------------------

TEST(Player, StartsAtRowTwoColumnTwo) {
    const Jucator jucator;
    EXPECT_EQ(jucator.linie, 2);
    EXPECT_EQ(jucator.coloana, 2);
}

struct MoveCase {
    const char* name;
    int fromRow, fromColumn; // where the record says the player is
    int toRow, toColumn;
    // The result expected from mutaJucator; when false, the grid and the record must both stay as
    // they were.
    bool moves;
    // The score after the move, which is also the gain, as each case starts from zero.
    int points;
};

// GoogleTest finds this by overload and prints the case's name in place of its raw bytes.
void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.name;
}

class Move : public FreshGame, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(Move, ChangesOnlyWhatTheRulesSay) {
    const MoveCase& c = GetParam();
    Jucator jucator;
    jucator.linie = c.fromRow;
    jucator.coloana = c.fromColumn;
    const bool fromOnBoard = validarePozitie(c.fromRow, c.fromColumn);
    // A position the check refuses may have no byte in the grid: row -5, column 3 would give index
    // -142.
    if (fromOnBoard) {
        harta[indexCelula(c.fromRow, c.fromColumn)] = ZORBIN;
    }
    // Taken after the player is drawn and before the move, so that the only differences left are
    // those the move makes.
    std::vector<char> before(harta, harta + M * N);

    const bool moved = mutaJucator(jucator, c.toRow, c.toColumn);

    EXPECT_EQ(moved, c.moves);
    EXPECT_EQ(scor, c.points);
    std::vector<char> expected = before;
    if (c.moves) {
        // Blanking comes before drawing, as in mutaJucator. When a player moves onto its own cell
        // both writes hit the same byte, and the glyph has to be the one that stays.
        if (fromOnBoard) {
            expected[indexCelula(c.fromRow, c.fromColumn)] = CAMP_GOL;
        }
        expected[indexCelula(c.toRow, c.toColumn)] = ZORBIN;
        EXPECT_EQ(jucator.linie, c.toRow);
        EXPECT_EQ(jucator.coloana, c.toColumn);
    } else {
        EXPECT_EQ(jucator.linie, c.fromRow);
        EXPECT_EQ(jucator.coloana, c.fromColumn);
    }
    EXPECT_EQ(std::vector<char>(harta, harta + M * N), expected);
}

// A move is judged by its target alone, not by distance, so going from row 7 to row 9 passes over
// the bottom wall. Row 0, column 29 is byte 29, the wall that opens row 1, and is refused for
// that; row 10 is refused by the position check before the grid is read.
INSTANTIATE_TEST_SUITE_P(
    Rules, Move,
    ::testing::Values(MoveCase{"IntoWallIsRefused", 1, 1, 0, 1, false, 0},
                      MoveCase{"IntoSideWallIsRefused", 1, 1, 1, 0, false, 0},
                      MoveCase{"OntoEmptyScoresNothing", 1, 1, 1, 2, true, 0},
                      MoveCase{"OntoDotScoresTen", 1, 25, 1, 26, true, 10},
                      MoveCase{"BeyondTheRowsIsRefused", 7, 1, 10, 1, false, 0},
                      MoveCase{"LeftOfColumnZeroIsRefused", 1, 1, 1, -1, false, 0},
                      MoveCase{"OntoTheEmptyRowBelowIsAllowed", 7, 1, 9, 1, true, 0},
                      MoveCase{"ColumnPastTheEndWrapsToTheNextRowsWall", 1, 26, 0, 29, false, 0},
                      MoveCase{"FromOffTheBoardBlanksNothing", 20, 20, 1, 2, true, 0},
                      MoveCase{"FromNegativeRowBlanksNothing", -5, 3, 4, 16, true, 10},
                      MoveCase{"OntoItsOwnCellStays", 1, 5, 1, 5, true, 0}),
    [](const ::testing::TestParamInfo<MoveCase>& tested) {
        // The name becomes part of the test's own name, so it must be unique in the table and hold
        // no spaces or punctuation.
        return std::string(tested.param.name);
    });

TEST_F(FreshGame, StartUpPlacementDrawsThePlayerAtRowOneColumnTwo) {
    Jucator jucator;
    EXPECT_TRUE(mutaJucator(jucator, 1, 2));
    EXPECT_EQ(cell(1, 2), ZORBIN);
    // The default record says (2, 2), so the first placement blanks that cell; it is empty in the
    // stock maze, so nothing is lost.
    EXPECT_EQ(cell(2, 2), CAMP_GOL);
    EXPECT_EQ(std::count(harta, harta + M * N, ZORBIN), 1);
    EXPECT_EQ(scor, 0);
}

TEST_F(FreshGame, ADotScoresOnceAndLeavesAnEmptyCellBehind) {
    Jucator jucator;
    // Sets only the record, drawing no glyph; column 15 is the empty cell just before the row's
    // first dot.
    jucator.linie = 4;
    jucator.coloana = 15;
    ASSERT_TRUE(mutaJucator(jucator, 4, 16));
    EXPECT_EQ(scor, 10);
    ASSERT_TRUE(mutaJucator(jucator, 4, 17));
    EXPECT_EQ(scor, 20);
    EXPECT_EQ(cell(4, 16), CAMP_GOL);
    // Steps back onto the cell whose dot was eaten: it is empty now, so the score stays at 20.
    ASSERT_TRUE(mutaJucator(jucator, 4, 16));
    EXPECT_EQ(scor, 20);
    EXPECT_EQ(cell(4, 16), ZORBIN);
    EXPECT_EQ(cell(4, 17), CAMP_GOL);
}

} // namespace

// ---- Random play --------------------------------------------------------------

// Many random walks of moves to neighbouring cells from the start placement;
// after every move the game must still be one the rules can reach.
TEST_F(FreshGame, RandomWalksKeepTheGameConsistent) {
    const std::vector<char> stock(harta, harta + M * N);
    std::vector<int> walls;
    for (int cell = 0; cell < M * N; ++cell) {
        if (stock[cell] == CAMP_PERETE) {
            walls.push_back(cell);
        }
    }
    // A fixed seed makes a failing walk repeat exactly, so the walk and move numbers in a message
    // can be found again.
    std::mt19937 random(20261215);
    const int steps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (int walk = 0; walk < 100; ++walk) {
        // The fixture restores the state only around the whole test, so each walk has to put back
        // the map and the score itself.
        std::memcpy(harta, stock.data(), stock.size());
        scor = 0;
        Jucator jucator;
        ASSERT_TRUE(mutaJucator(jucator, 1, 2));
        int eaten = 0;
        for (int move = 0; move < 2000; ++move) {
            const int* step = steps[random() % 4];
            const int row = jucator.linie + step[0];
            const int column = jucator.coloana + step[1];
            // Read before the move, which overwrites the cell with the player's glyph. The index
            // stays in the grid because the player is held to rows 1 to 7 and columns 1 to 26 by
            // the assertions below, so a neighbour lies at most on the outer wall.
            const bool dot = harta[indexCelula(row, column)] == CAMP_PUNCT;
            if (mutaJucator(jucator, row, column) && dot) {
                ++eaten;
            }
            // Fails if a move leaves the old glyph behind or does not draw the new one.
            ASSERT_EQ(std::count(harta, harta + M * N, ZORBIN), 1);
            ASSERT_EQ(harta[indexCelula(jucator.linie, jucator.coloana)], ZORBIN);
            ASSERT_EQ(scor, eaten * PUNCTE_PE_PUNCT);
            ASSERT_GE(jucator.linie, 1);
            ASSERT_LE(jucator.linie, 7);
            ASSERT_GE(jucator.coloana, 1);
            ASSERT_LE(jucator.coloana, 26);
            for (const int cell : walls) {
                ASSERT_EQ(harta[cell], CAMP_PERETE) << "walk " << walk << ", move " << move;
            }
            // The loop above shows that no wall was lost; the equal count shows that none was
            // added.
            ASSERT_EQ(std::count(harta, harta + M * N, CAMP_PERETE),
                      static_cast<std::ptrdiff_t>(walls.size()));
        }
        EXPECT_LE(scor, SCOR_CASTIGATOR);
    }
}
