// The game's whole state and its rules: the maze, the score, the current
// direction, the player and how a move changes them.
#pragma once

// Cell glyphs.
constexpr char CAMP_PERETE = '#';
constexpr char CAMP_GOL = ' ';
constexpr char CAMP_PUNCT = '.';
constexpr char ZORBIN = '@';

// The grid has M rows of N bytes. Every row is also a NUL-terminated text;
// rows 0 to 8 hold the maze, the rest are empty.
constexpr int M = 29;
constexpr int N = 29;
constexpr int RANDURI_LABIRINT = 9;

// Direction codes.
constexpr int LEFT = 1;
constexpr int RIGHT = 2;
constexpr int UP = 3;
constexpr int DOWN = 4;

constexpr int PUNCTE_PE_PUNCT = 10;
constexpr int SCOR_CASTIGATOR = 500;

// Cell (linie, coloana) is byte linie * N + coloana of the grid, so a
// column of N names the first cell of the next row.
extern char harta[M * N];
extern int scor;
extern int directie;

struct Jucator {
    int linie = 2;
    int coloana = 2;
};

constexpr int indexCelula(int linie, int coloana) {
    return linie * N + coloana;
}

// The text of one grid row, up to its NUL byte.
inline const char* randHarta(int linie) {
    return &harta[indexCelula(linie, 0)];
}

bool validarePozitie(int linie, int coloana);
bool mutaJucator(Jucator& jucator, int linie, int coloana);
bool validareCastig(int puncte);
