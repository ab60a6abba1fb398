// The state every game starts from, set up before main runs.
#include "game.h"

// Each row is 28 glyphs and the NUL that ends its text; the rows after the
// last one listed are zero-filled.
char harta[M * N] = "############################\0"
                    "#                         .#\0"
                    "#                     .###.#\0"
                    "#                 ####.###.#\0"
                    "#               ...........#\0"
                    "#######.#############.######\0"
                    "#..#....................#..#\0"
                    "#....##################....#\0"
                    "############################\0";

int scor = 0;
int directie = LEFT;
