#include "frame.h"

#include "game.h"

#include <charconv>

namespace {

using platform::Colour;
using platform::Look;

// Each from the eight colours every colour terminal has, and each one that
// reads on a dark background and on a light one in the common palettes
// (xterm's, VTE's, kitty's, the Windows console's): magenta and red do,
// where blue fades into black and yellow, green and cyan into white. Bold
// draws them brighter where bold is bright, and heavier elsewhere, which
// a dot, a glyph of a few pixels, needs.
constexpr Look aspectPerete = {Colour::Magenta, true};
constexpr Look aspectPunct = {Colour::Red, true};
constexpr Look aspectJucator = {Colour::Default, true};
constexpr Look aspectPodea = {};
constexpr Look aspectScor = {};

Look aspectCelula(char camp) {
    switch (camp) {
    case CAMP_PERETE:
        return aspectPerete;
    case CAMP_PUNCT:
        return aspectPunct;
    case ZORBIN:
        return aspectJucator;
    default:
        return aspectPodea;
    }
}

} // namespace

void afisareHarta(platform::Frame& cadru) {
    for (int linie = 0; linie < RANDURI_LABIRINT; ++linie) {
        for (const char* camp = randHarta(linie); *camp != '\0'; ++camp) {
            cadru.text.push_back(*camp);
            cadru.looks.push_back(aspectCelula(*camp));
        }
        platform::appendCells(cadru, "\n");
    }
}

void afisareScor(platform::Frame& cadru, int puncte) {
    char cifre[16];
    const std::to_chars_result capat = std::to_chars(cifre, cifre + sizeof cifre, puncte);
    platform::appendCells(cadru, "Scor: ", aspectScor);
    platform::appendCells(cadru, std::string_view(cifre, static_cast<size_t>(capat.ptr - cifre)),
                          aspectScor);
    platform::appendCells(cadru, "\n");
}
