// What the two halves of the Windows layer share: the console handles, the
// lock that keeps a frame write and the way out from overlapping, and the
// composition of a frame. Only the files in windows/ include this.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace platform {

extern HANDLE input; // standard input, or the console's when that was redirected
extern bool inputIsConsole;
extern HANDLE userOutput; // standard output, where the user's screen is
extern bool outputIsConsole;
extern HANDLE ownBuffer;     // the console-API path's screen, while the game runs
extern bool virtualTerminal; // the console understands escape sequences

// Held by begin(), by every frame write and by the way out, so that the
// control handler, on its own thread, never changes the modes under a
// frame half written. A critical section, not a slim lock: the crash
// filter may run on a thread that already holds it.
extern CRITICAL_SECTION consoleLock;

// Writes all of `text`, or sets errno and returns false.
bool writeAll(HANDLE to, const char* text, size_t count);

// Shows `text` under the last frame: the final prompt.
bool writeUnderFrame(const std::string& text);

// The cells of a `columns` by `lines` window showing `picture` from its top
// left corner, blanks everywhere else, all in `attributes`.
void composeCells(const std::string& picture, int columns, int lines, WORD attributes,
                  std::vector<CHAR_INFO>& cells);

} // namespace platform
