// One frame of the game as text: the rows of the maze, then the score line.
#pragma once

#include <string>

// Appends the maze rows to `cadru`, one line each.
void afisareHarta(std::string& cadru);

// Appends the score line, "Scor: " and the score in decimal.
void afisareScor(std::string& cadru, int puncte);
