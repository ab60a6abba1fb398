// What the game needs from the operating system: a screen to draw frames
// on, the state of the arrow keys, a clock to pace the frames and a last
// key press to wait for. One implementation per platform sits beside this
// header; the game itself never talks to the system directly.
#pragma once

#include <string>

namespace platform {

enum class Key { Up, Down, Left, Right };

// Takes the terminal for the game: keys are read as they are typed, without
// echo, and the cursor is hidden. Every way out of the program, signals
// included, gives the terminal back as it was.
void begin();

// Gives the terminal back as begin() found it. Safe to call more than once.
void end();

// True when the screen has at least this many columns and lines, or when
// its size cannot be known (the output is not a terminal). The size is
// learned at the start and again only when the terminal says it changed.
bool screenHolds(int columns, int lines);

// Starts a frame in `frame`: what clears the screen and puts the cursor at
// its top left corner. Nothing when the output is not a terminal, so that a
// log of the output stays plain text.
void clearScreen(std::string& frame);

// Ends the frame and writes it at once, so it shows whole or not at all.
// False, with errno set, when it cannot be written.
bool showFrame(std::string& frame);

// True when `key` is down now or has been pressed since its previous query.
// The query forgets that press; the other keys keep theirs.
bool keyPressed(Key key);

// Sleeps for `milliseconds`, taking in the keys typed meanwhile.
void pause(int milliseconds);

// Shows `prompt` under the last frame, forgets the keys typed so far and
// waits for the next one. Returns at once when the input has ended.
void waitForKey(const char* prompt);

} // namespace platform
