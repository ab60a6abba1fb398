// What the browser files of the platform share. The page file holds the
// calls into the page's JavaScript (its terminal, its layout, the sleep);
// the screen file, what is shown; the keyboard file, the page's events
// (keys, swipes, focus, size) turned into the game's and the wait for them;
// the key events file, what a key event means to the game and to the page;
// the page input file, what a key name or a touch means.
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
// Sleeps until wakeGame(), or, when `milliseconds` is not negative, until
// they have passed; with a negative limit no timer runs at all. A wake that
// comes while the game is not sleeping is lost: the game takes what is
// queued before each sleep.
void sleepUntilWoken(int milliseconds);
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

// keyboard.cpp. From now on the page's events reach the game.
void startListening();
// The prompt is on the page, drawn: the keys typed before it are dropped,
// and from now on a key or a touch answers it.
void promptDrawn();

// key_events.cpp. A key event as the page reports it.
struct PageKey {
    bool down;        // keydown, else keyup
    const char* key;  // KeyboardEvent.key
    const char* code; // KeyboardEvent.code, empty on some keyboards
    bool repeat;      // an auto-repeat of a key held
    bool modified;    // with Alt, Ctrl or Meta held
};
// Queues what `event` means to the game, if anything: an arrow's press,
// repeat or release, or another key. True when the page keeps it from the
// browser (its default action prevented).
bool takeKey(const PageKey& event);
// Queues `kind` for the game, unless the game is over.
void reportToGame(EventKind kind, Arrow arrow = Arrow::Up);
// The page no longer has the keys: those it saw go down are up, as far as
// it can know, and the game is told so.
void keysLost();
// A game begins: every key is the game's, none answers a prompt yet.
void gameBegun();
// From now on the first key pressed, or touch ended, answers the prompt;
// the answering key, held on, repeated and released, is kept from the page,
// or it would go on to press New game.
void awaitAnswer();
// True while nothing has answered the prompt yet.
bool answerAwaited();
// A touch answered the prompt.
void answerByTouch();
// The game has ended: nothing is queued any more (the answering key is
// still kept from the page until its release).
void gameOver();

// page_input.cpp. The arrow a swipe from (x0, y0) to (x1, y1), in CSS pixels,
// stands for: the axis it moved most along. False when it moved too little
// to be a swipe (a tap) or as much along both axes.
bool arrowForSwipe(double x0, double y0, double x1, double y1, Arrow& arrow);
// The fingers on the maze, each a swipe of its own: fingerMoved is true,
// with the arrow, once in a swipe, the first time it has gone far enough.
void fingerDown(long identifier, double x, double y);
bool fingerMoved(long identifier, double x, double y, Arrow& arrow);
void fingerGone(long identifier);
// The keys that steer, each by a number below steeringKeyCount: the arrow
// keys, and the letters that stand for them (h j k l, w a s d). A capital is
// the same key as its small letter: Shift let go before the letter changes
// the name its release comes with.
constexpr int steeringKeyCount = 12;
// The steering key a KeyboardEvent.key names, or -1.
int steeringKey(const char* name);
Arrow arrowOfSteeringKey(int key);
// True for a key that is no key to the user alone: Shift, Control, ...
bool isModifierName(const char* name);
// True for a key whose meaning is the browser's even at the final prompt:
// Tab (the focus) and the function keys (F5 reloads, F11 fills the screen).
bool isBrowserKeyName(const char* name);

} // namespace platform::web
