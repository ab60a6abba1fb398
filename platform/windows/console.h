// What the parts of the Windows layer share: the console handles, what
// begin() changed and the ways out that undo it, what an input record means,
// and the composition of a frame. Only the files in windows/ include
// this.
#pragma once

#include "platform.h"

#include <windows.h>

#include <string>
#include <vector>

namespace platform {

extern HANDLE input; // standard input, or the console's when that is no console
extern bool inputIsConsole;
extern HANDLE userOutput; // standard output, where the user's screen is
extern bool outputIsConsole;
extern HANDLE ownBuffer;     // the console-API path's screen, while the game runs
extern bool virtualTerminal; // the console understands escape sequences
// Cells show their looks: the output is a console whose background is
// black, and the user has not asked for no colour.
extern bool colourShown;

// What begin() found and what it changed so far, so that a way out taken
// halfway undoes exactly that.
struct ConsoleChanges {
    DWORD inputMode = 0; // as found
    DWORD outputMode = 0;
    CONSOLE_CURSOR_INFO cursor = {};
    // The user's colours: what the game's own colours are made from, and
    // what a way out gives back, whatever another program set meanwhile.
    WORD attributes = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
    bool attributesFound = false;
    bool inputModeSet = false;
    bool outputModeSet = false;
    bool cursorHidden = false;
    bool alternateScreen = false;
};
extern ConsoleChanges changes;

// What begin() set that anything else in the same console may have changed
// since, set again on `screen`, the one the frames go to: the input and
// output modes, and the hidden cursor.
void takeConsoleAgain(HANDLE screen);

// Undo what begin() changed, as `changes` holds it (ways_out.cpp calls them).
void giveBackInput();
void giveBackOutput(bool closeOwnBuffer);

// Puts the control handler and the crash filter in place, before begin()
// changes anything.
void watchWaysOut();

// Around begin()'s changes to the console, which a way out then waits for
// (none of them can block) before it undoes every one. Once a way out has
// begun, startChanges() does not return: that way out ends the process.
void startChanges();
void finishChanges();

// Around every write to the screen, from the frame loop's thread. A write
// may block for as long as the console holds its output back (a selection,
// the Pause key) or nobody reads the pipe; the control handler then ends
// the game without waiting for it. Once a way out has begun on another
// thread, neither returns: that thread ends the process.
void startWrite();
void finishWrite();

// A stretch of the kept frame's text, up to `end`, in `attributes`.
struct KeptRun {
    size_t end;
    WORD attributes;
};

// After end(): writes the won game's last frame on the user's screen, in the
// user's own output modes but with processed output on for it alone, so that
// its line ends move to the next line whatever an earlier program left, and
// each run of it in its attributes; then gives the mode and the user's
// attributes back. Once a control handler is ending the process, it does not
// return: the handler cancels the write and gives them back.
void writeKeptFrame(const std::string& text, const std::vector<KeptRun>& runs);

// Writes all of `text`, or sets errno and returns false.
bool writeAll(HANDLE to, const char* text, size_t count);

// The screen may show something else now: the next frame is drawn whole.
void forgetScreen();

// After a prompt shown where frames follow one another (a file, a pipe):
// ends its line. Nothing otherwise.
void endPromptLine();

// Per virtual-key code, what the console last reported of the key: up (not
// held), down as one of the arrows, or down as another key.
enum class HeldAs : unsigned char { Nothing, UpArrow, DownArrow, LeftArrow, RightArrow, OtherKey };
struct HeldKeys {
    HeldAs as[256] = {};
};

// Sets `event` to what `record` means to the game, given the keys `held`
// before it, and takes the record into `held`. False when it means nothing:
// a modifier or a lock alone, a repeat or a release of a key that does not
// steer, the mouse, the menu.
bool meaningOf(const INPUT_RECORD& record, HeldKeys& held, Event& event);
void forgetHeldKeys(HeldKeys& held);

// Whether the looks show on a console in the user's `attributes`: only on
// a black background (not reversed), where they read; on any other, every
// cell is in the user's own colours.
bool looksShownOn(WORD attributes);

// The attributes a cell in `look` is drawn in, made from the user's own
// `attributes`, whose background is black.
WORD attributesOf(Look look, WORD attributes);

// The cells of a `columns` by `lines` window showing `frame` from its top
// left corner and `under` on the line below it, blanks everywhere else. With
// `colour`, each of the frame's cells in its look's attributes, and the rest
// in the user's `attributes`; without it, all in the user's.
void composeCells(const Frame& frame, const std::string& under, int columns, int lines,
                  WORD attributes, bool colour, std::vector<CHAR_INFO>& cells);

// `frame`'s text as the user's screen keeps it, each line ending in CR LF,
// in `text`, and in `runs` the stretches of it in one set of attributes, as
// composeCells gives them; line ends in the user's `attributes`, which
// a line that scrolls the screen fills.
void composeKeptRuns(const Frame& frame, WORD attributes, bool colour, std::string& text,
                     std::vector<KeptRun>& runs);

// The smallest rectangle, in cells counted from the window's top left corner,
// that holds every cell where `shown` and `next`, both `columns` wide and of
// one size, differ; false when none does.
bool changedRegion(const std::vector<CHAR_INFO>& shown, const std::vector<CHAR_INFO>& next,
                   int columns, SMALL_RECT& region);

// The cells of `region` out of `cells`, `columns` wide, row after row.
void cutRegion(const std::vector<CHAR_INFO>& cells, int columns, const SMALL_RECT& region,
               std::vector<CHAR_INFO>& cut);

} // namespace platform
