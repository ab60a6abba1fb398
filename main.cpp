#include "game.h"

int main() {
    Jucator jucator;
    mutaJucator(jucator, 1, 2);
    return 0;
}
