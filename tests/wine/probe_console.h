// What the console probe does to the console it shares with the game.
#pragma once

#include <windows.h>

#include <string>

HANDLE openConsole(const wchar_t* name); // CONIN$ or CONOUT$
DWORD modeOf(const wchar_t* name);
std::string modes(); // "<input mode> <output mode>", in hexadecimal

// What `option` leaves in the console or the environment before the game
// starts (console_probe.cpp names them): output-modes, unprocessed-output,
// vt-input, no-colour, user-colours, light-console, relay. Without no-colour, the game
// has no NO_COLOR.
void leaveAsAnEarlierProgram(const std::wstring& option);

INPUT_RECORD keyRecord(WORD code, bool down, DWORD controls = ENHANCED_KEY);
void inject(const INPUT_RECORD& record); // into the console's input

// Returns once no record waits in the console's input: the game has read
// every one written so far.
void waitUntilRead();

// Keeps at least `level` records that steer nothing waiting in the
// console's input, from a thread of its own, until stopFlood(), which
// returns, once the game has read them all, how many it wrote.
void startFlood(DWORD level);
long stopFlood();

// Writes to the file `path` the window of the active screen buffer, two
// lines for each of its lines: the glyphs, then each cell's attributes in
// hexadecimal, one word a cell.
void dumpWindowCells(const std::wstring& path);
// The colours the probe's console writes in, in hexadecimal.
std::string attributes();

// Is the buffer that CONOUT$ names, the active one, the buffer this
// process was given?
bool originalBufferActive();
