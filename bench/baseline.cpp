// Draws the game's frames the simplest way a console program does: a shell
// command clears the screen, then each line is flushed on its own. The
// yardstick frame_cost.py measures labirint against.
#include "game.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

int main() {
    Jucator jucator;
    mutaJucator(jucator, 1, 2);
    for (;;) {
        const int cleared = std::system("clear");
        (void)cleared;
        for (int linie = 0; linie < RANDURI_LABIRINT; ++linie) {
            std::cout << randHarta(linie) << std::endl;
        }
        std::cout << "Scor: " << scor << std::endl;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
