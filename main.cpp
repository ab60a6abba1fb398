// labirint: steer "@" through the maze with the arrow keys and eat all the
// dots. The entry point and the frame loop.
#include "frame.h"
#include "game.h"
#include "keys.h"
#include "options.h"
#include "platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace {

constexpr int pauzaCadru = 50; // milliseconds after each move
const char mesajFinal[] = "Apasa orice tasta...";
const char mesajEcranMic[] = "Terminal prea mic (28x11)\n";

// The maze rows and the score line, and the prompt line under them.
constexpr int coloaneNecesare = 28;
constexpr int liniiNecesare = RANDURI_LABIRINT + 2;

struct Sageata {
    platform::Arrow tasta;
    int directie;
    int pasLinie;
    int pasColoana;
};

constexpr Sageata sageti[] = {
    {platform::Arrow::Up, UP, -1, 0},
    {platform::Arrow::Down, DOWN, 1, 0},
    {platform::Arrow::Left, LEFT, 0, -1},
    {platform::Arrow::Right, RIGHT, 0, 1},
};

// The chosen direction persists: with no key pressed it stays as it was.
void citesteDirectia() {
    platform::Arrow castigatoare = platform::Arrow::Up;
    if (!citesteSageata(castigatoare)) {
        return;
    }
    const Sageata* sageata =
        std::find_if(std::begin(sageti), std::end(sageti),
                     [castigatoare](const Sageata& s) { return s.tasta == castigatoare; });
    if (sageata != std::end(sageti)) {
        directie = sageata->directie;
    }
}

// True when the player moved, so that the frame to come differs.
bool mutaInDirectie(Jucator& jucator) {
    const Sageata* sageata = std::find_if(std::begin(sageti), std::end(sageti),
                                          [](const Sageata& s) { return s.directie == directie; });
    if (sageata == std::end(sageti)) {
        return false;
    }
    return mutaJucator(jucator, jucator.linie + sageata->pasLinie,
                       jucator.coloana + sageata->pasColoana);
}

} // namespace

int main(int argc, char* argv[]) {
    const int stareIesire = citesteOptiuni(argc, argv);
    if (stareIesire >= 0) {
        return stareIesire;
    }

    // Placing the player is an ordinary move, from the record's default cell
    // to the start cell at row 1, column 2; it draws "@" into the maze.
    Jucator jucator;
    mutaJucator(jucator, 1, 2);

    platform::begin();
    platform::Frame cadru;
    cadru.text.reserve(512);
    cadru.looks.reserve(512);
    // Against a wall, with the same direction as before and no key waiting,
    // the next frame would be this one again: wait for a change instead.
    // A key waiting is paced like any move, never taken in a busy loop.
    bool oprit = false;
    for (;;) {
        platform::clearFrame(cadru);
        // A frame too big for the screen would wrap into a jumble: hold the
        // game, with a notice, until the terminal is large enough again.
        const bool incape = platform::screenHolds(coloaneNecesare, liniiNecesare);
        if (incape) {
            afisareHarta(cadru);
            afisareScor(cadru, scor);
        } else {
            platform::appendCells(cadru, mesajEcranMic);
        }
        if (!platform::showFrame(cadru)) {
            const int eroare = errno;
            platform::end();
            std::fprintf(stderr, "labirint: cannot draw the maze: %s\n", std::strerror(eroare));
            return 1;
        }
        if (incape && validareCastig(scor)) {
            // Only a key pressed once the prompt shows may answer it.
            platform::dropTypedKeys();
            uitaTastele();
            while (platform::showFrame(cadru, mesajFinal) &&
                   asteaptaRaspuns() == Raspuns::Redesenare) {
            }
            platform::end();
            platform::keepLastFrame();
            return 0;
        }
        // The keys are read after the pause, not before it: a key pressed
        // while a frame is on screen acts on the cell that frame shows.
        if (!incape || (oprit && !tastaAsteapta())) {
            if (!asteaptaSchimbare()) {
                platform::end();
                std::fprintf(stderr, "labirint: the input has ended and nothing can change\n");
                return 1;
            }
        } else {
            pauza(pauzaCadru);
        }
        if (!incape) {
            // Typed blind, at the notice: none of them may steer once the
            // maze is back.
            uitaTastele();
            continue;
        }
        const int directiaDinainte = directie;
        citesteDirectia();
        oprit = !mutaInDirectie(jucator) && directie == directiaDinainte;
    }
}
