// One frame of the game: the rows of the maze, then the score line, each
// cell in the look of what it shows.
#pragma once

#include "platform.h"

// Appends the maze rows to `cadru`, one line each.
void afisareHarta(platform::Frame& cadru);

// Appends the score line, "Scor: " and the score in decimal.
void afisareScor(platform::Frame& cadru, int puncte);
