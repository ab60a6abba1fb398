#include "frame.h"

#include "game.h"

#include <charconv>

void afisareHarta(std::string& cadru) {
    for (int linie = 0; linie < RANDURI_LABIRINT; ++linie) {
        cadru.append(randHarta(linie));
        cadru.push_back('\n');
    }
}

void afisareScor(std::string& cadru, int puncte) {
    char cifre[16];
    const std::to_chars_result capat = std::to_chars(cifre, cifre + sizeof cifre, puncte);
    cadru.append("Scor: ");
    cadru.append(cifre, capat.ptr);
    cadru.push_back('\n');
}
