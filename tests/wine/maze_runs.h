// What the screen must show after the player ran through the maze, worked
// out from the screen at the start alone: the oracle the Wine tests hold
// every frame drawn since against.
#pragma once

#include <string>
#include <vector>

struct Cell {
    int row; // in the maze, counted from its top wall
    int column;
};

// The screen `first`, on which the player stands at `path[0]` with the
// maze's top wall on line `top`, after runs to each further cell of `path`
// in turn, each in a straight line from the one before: every cell run
// over is empty, its dot eaten and counted on the score line under the
// maze, and "@" stands at the last cell.
std::vector<std::string> screenAfterRuns(std::vector<std::string> first, int top,
                                         const std::vector<Cell>& path);
