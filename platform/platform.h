// What the game needs from the operating system: a screen to draw frames
// on, the state of the arrow keys, a clock to pace the frames and a last
// key press to wait for. Each platform implements it in a folder of its own
// beside this header (posix/, windows/, web/); the game itself never talks
// to the system directly.
#pragma once

#include <string>

namespace platform {

// In the order in which the game polls them: the first one pressed wins.
enum class Key { Up, Down, Left, Right };

// Takes the terminal for the game: a screen of its own, keys read as they
// are typed, without echo, and a hidden cursor. Every way out of the
// program, signals included, gives the terminal back as it was, with the
// user's own screen; a game stopped and continued takes it again.
void begin();

// Gives the terminal back as begin() found it. Safe to call more than once.
void end();

// After end(): prints the last frame once more, on the user's own screen,
// so that it stays there now that the game's screen is gone. Nothing when
// the game had no screen of its own (its output already holds every frame).
void keepLastFrame();

// True when the screen has at least this many columns and lines, or when
// its size cannot be known (the output is not a terminal). The size is
// learned at the start and again only when the terminal says it changed.
bool screenHolds(int columns, int lines);

// Shows `frame`, lines of plain text each ending in '\n', in place of the
// frame before it, in one write: it shows whole or not at all. While the
// screen is known to show the frame before, only the cells that differ are
// written, and nothing at all when none does; after anything that may have
// changed the screen behind the game's back (the start, a resize, a stop,
// the user asking for a redraw with Ctrl-L, the focus coming back) the whole
// frame. False, with errno set, when it cannot be written.
bool showFrame(const std::string& frame);

// True when `key` is down now or has been pressed since its previous query.
// The query forgets that press; the other keys keep theirs.
bool keyPressed(Key key);

// Sleeps for `milliseconds`, then takes in the keys typed meanwhile.
void pause(int milliseconds);

// Forgets every key pressed or held so far: they were typed at a screen
// that showed no maze.
void forgetKeys();

// True when the next poll of the keys, in their order, would take a press
// not yet taken: one that comes before every key held down.
bool keyWaiting();

// In place of pause() when the next frame cannot differ from the one shown
// unless something happens (no key is waiting): waits, with no timeout and
// at no cost, until a key arrives, the window is resized, the game is
// continued after a stop or the screen is to be drawn anew, and takes in the
// keys. False when nothing can ever change again: the input is not a
// terminal and has ended.
bool waitForChange();

// Shows `prompt` under the last frame, forgets the keys typed so far and
// waits for the next one. Returns at once when the input has ended.
void waitForKey(const char* prompt);

} // namespace platform
