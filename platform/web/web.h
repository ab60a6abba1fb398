// What the browser files of the platform share. The page file holds the
// calls into the page's JavaScript (its terminal, its layout); the screen
// file, what is shown; the keyboard file, the keys, swipes and focus the
// page reports, and the waits of the frame loop; the page input file, what
// a key name or a touch means.
#pragma once

#include "platform.h"

#include <string>

namespace platform::web {

// page.cpp. The page's terminal, made and fitted to its box by the page.
void writeToPage(const std::string& bytes);
// The terminal's size as the last fitPage() left it.
int pageColumns();
int pageLines();
// Fits the terminal to its box again: at the start, and after the window
// changed.
void fitPage();
// The game has ended: the page offers a new one.
void offerNewGame();
// Sleeps, with no timer, until wakeGame(). A wake that comes while the game
// is not sleeping is lost: the game looks at what changed before each sleep.
void sleepUntilWoken();
void wakeGame();
// Sleeps until the page has drawn everything written to it so far.
void sleepUntilDrawn();
// Gives a line to the page's live region, for a screen reader to say.
void announce(const std::string& line);

// screen.cpp.
// The next frame is drawn whole: the page was hidden, or lost the focus.
void forgetScreen();
// The terminal was fitted anew: the next frame is drawn whole, and a frame
// kept after the end is written again, cut to the new size.
void noteResize();
bool screenForgotten();
// Shows the last frame again, whole, with `prompt` under it.
void showPrompt(const char* prompt);

// keyboard.cpp. From now on the page's events reach the game.
void startListening();

// page_input.cpp. The arrow a swipe from (x0, y0) to (x1, y1), in CSS pixels,
// stands for: the axis it moved most along. False when it moved too little
// to be a swipe (a tap) or as much along both axes.
bool arrowForSwipe(double x0, double y0, double x1, double y1, Key& arrow);
// The fingers on the maze, each a swipe of its own: fingerMoved is true,
// with the arrow, once in a swipe, the first time it has gone far enough.
void fingerDown(long identifier, double x, double y);
bool fingerMoved(long identifier, double x, double y, Key& arrow);
void fingerGone(long identifier);
// The arrow a KeyboardEvent.key names, if any.
bool arrowForKeyName(const char* name, Key& arrow);
// True for a key that is no key to the user alone: Shift, Control, ...
bool isModifierName(const char* name);
// True for a key whose meaning is the browser's even at the final prompt:
// Tab (the focus) and the function keys (F5 reloads, F11 fills the screen).
bool isBrowserKeyName(const char* name);

} // namespace platform::web
