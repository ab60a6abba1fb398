// How the player moves, eats dots and wins.
#include "game.h"

// Both bounds are inclusive, so the empty row under the maze and column N
// (the first cell of the next row) pass too; the maze's outer walls are what
// keep the player away from them.
bool validarePozitie(int linie, int coloana) {
    return linie >= 0 && linie <= RANDURI_LABIRINT && coloana >= 0 && coloana <= N;
}

bool mutaJucator(Jucator& jucator, int linie, int coloana) {
    if (!validarePozitie(linie, coloana)) {
        return false;
    }
    const char tinta = harta[indexCelula(linie, coloana)];
    if (tinta == CAMP_PERETE) {
        return false;
    }
    if (tinta == CAMP_PUNCT) {
        scor += PUNCTE_PE_PUNCT;
    }
    // A player not yet on the board (or somewhere the check refuses) has no
    // cell of its own to leave empty.
    if (validarePozitie(jucator.linie, jucator.coloana)) {
        harta[indexCelula(jucator.linie, jucator.coloana)] = CAMP_GOL;
    }
    jucator.linie = linie;
    jucator.coloana = coloana;
    harta[indexCelula(linie, coloana)] = ZORBIN;
    return true;
}

bool validareCastig(int puncte) {
    return puncte >= SCOR_CASTIGATOR;
}
