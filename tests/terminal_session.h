// Plays the real labirint binary the way a player at a terminal does: in a
// pseudo-terminal, typing keys, reading the screen its output makes on a
// terminal emulator and sending it signals. The game runs under a small
// job-control shell of our own, so Ctrl-Z stops it as it would under a
// login shell, and so the terminal's settings can be read before and after
// the game.
#pragma once

#include "proc_state.h"
#include "screen_reader.h"

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <vector>

enum class JobState { Running, Stopped, Ended };

struct TerminalSession {
    int terminal = -1; // the pseudo-terminal's master side
    pid_t shell = -1;
    pid_t game = -1;
    int reports = -1;
    int commands = -1;
    std::string output;  // every byte the game wrote, as written
    ScreenReader reader; // and what they show on a terminal
    JobState state = JobState::Running;
    int status = 0;        // wait status once ended, stop signal once stopped
    int spilledBytes = -1; // input the game left for the shell, once ended
    termios before = {};   // the terminal's settings before the game began
    termios latest = {};   // and when it last stopped or ended
};

// Starts `argv` (argv[0] is the program's path) in a new pseudo-terminal,
// as a job in the foreground, or in the background (`game &`) while the
// shell's line editor holds the terminal, until resumeJob() brings it to
// the foreground. `settings`, when given, are the terminal's from the
// start, as a program before the game left them.
void startSession(TerminalSession& session, const std::vector<std::string>& argv,
                  TerminalSize size = {}, bool inBackground = false,
                  const termios* settings = nullptr);
// Kills whatever is left and closes the terminal.
void closeSession(TerminalSession& session);

// Reads what the game wrote until `done` holds, for at most `seconds`.
bool waitUntil(TerminalSession& session, const std::function<bool()>& done, double seconds = 30);
// Reads, without waiting, everything the game has written so far.
void readAllWritten(TerminalSession& session);

// Waits for a frame after the first `from` frames that satisfies `wanted`.
const Frame* waitForFrame(TerminalSession& session, size_t from,
                          const std::function<bool(const Frame&)>& wanted, double seconds = 30);

// Is the game parked: blocked in a wait without a timeout, with every key
// typed so far taken in, so that nothing changes until something new
// happens to it?
bool gameParked(const TerminalSession& session);
// Waits until the game is parked and everything it wrote until then has
// been read.
bool waitUntilParked(TerminalSession& session, double seconds = 30);
// The frame the screen shows, or nullptr when it shows none.
const Frame* frameShown(const TerminalSession& session);

void type(TerminalSession& session, const std::string& keys);
// Changes the terminal's size, as a user dragging its window does.
void resizeTerminal(TerminalSession& session, TerminalSize size);
// Types a long input a piece at a time, reading the output meanwhile so
// that neither side blocks the other.
bool typeAll(TerminalSession& session, const std::string& keys, double seconds = 60);

// Like fg, or with `inForeground` false like bg, after the job stopped.
void resumeJob(TerminalSession& session, bool inForeground = true);
// Like bash's fg of a job started in the background and still running
// there: the terminal is handed over, and no signal is sent.
void foregroundRunningJob(TerminalSession& session);
// Once the job reached `state`, everything it wrote until then is read.
bool waitForJobState(TerminalSession& session, JobState state, double seconds = 30);

bool sameSettings(const termios& a, const termios& b);
std::string describeSettings(const termios& t);

// Is the cursor visible on the terminal now?
bool cursorVisible(const TerminalSession& session);
// Has the game left its own screen, the terminal's alternate screen, and
// is the user's own screen showing as it was before the game took it?
bool backOnUserScreen(const TerminalSession& session);

// The game to play: the binary built beside these tests, or the command in
// LABIRINT_GAME, such as "wine build/windows/labirint.exe".
std::vector<std::string> gameCommand();
// The arguments that run `script` in `shell` with the game's command as its
// words: "$0" the first, "$@" the rest, so a script starts the game with
// `"$0" "$@"`, emulator and all.
std::vector<std::string> gameInShell(const char* shell, const std::string& script);

// Arrow keys as a terminal sends them.
extern const char* const arrowUp;
extern const char* const arrowDown;
extern const char* const arrowLeft;
extern const char* const arrowRight;

// The release of an arrow key in the keyboard enhancement protocol.
std::string released(const char* arrow);

// Plays until the score reaches 500, steering like a player who heads for
// the nearest dot and turns at each corner; it needs to know nothing of the
// game's state beyond what the screen shows. Returns false if it gives up.
// With `releases`, each arrow is tapped: pressed, then released, as a
// terminal with the keyboard enhancement protocol reports it.
bool playToWin(TerminalSession& session, double seconds = 120, bool releases = false);
