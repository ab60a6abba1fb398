// Plays the real labirint binary the way a player at a terminal does: in a
// pseudo-terminal, typing keys, reading the frames it draws and sending it
// signals. The game runs under a small job-control shell of our own, so
// Ctrl-Z stops it as it would under a login shell, and so the terminal's
// settings can be read before and after the game.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <vector>

constexpr int mazeRows = 9;
constexpr int mazeColumns = 28;

struct Frame {
    std::vector<std::string> rows; // the nine rows of the maze
    int score = -1;
    int row = -1; // where "@" is, or -1
    int column = -1;
};

// The frames in a stream of output: nine maze rows then the score line,
// with escape sequences and carriage returns left out. Only whole lines
// are taken; `scanned` remembers how far the output has been read.
struct FrameReader {
    size_t scanned = 0;
    std::vector<std::string> recentLines;
    std::vector<Frame> frames;
};
void readFrames(FrameReader& reader, const std::string& output);

// Runs argv in place of this process; exits with 127 if it cannot.
[[noreturn]] void execute(const std::vector<std::string>& argv);

// The maze as a fresh game shows it in its first frame.
std::vector<std::string> firstMaze();

enum class JobState { Running, Stopped, Ended };

struct TerminalSession {
    int terminal = -1; // the pseudo-terminal's master side
    pid_t shell = -1;
    pid_t game = -1;
    int reports = -1;
    int commands = -1;
    std::string output;
    FrameReader reader;
    JobState state = JobState::Running;
    int status = 0;        // wait status once ended, stop signal once stopped
    int spilledBytes = -1; // input the game left for the shell, once ended
    termios before = {};   // the terminal's settings before the game began
    termios latest = {};   // and when it last stopped or ended
};

struct TerminalSize {
    unsigned short rows = 24;
    unsigned short columns = 80;
};

// Starts `argv` (argv[0] is the program's path) in a new pseudo-terminal,
// as a job in the foreground, or in the background (`game &`) while the
// shell's line editor holds the terminal, until resumeJob() brings it to
// the foreground.
void startSession(TerminalSession& session, const std::vector<std::string>& argv,
                  TerminalSize size = {}, bool inBackground = false);
// Kills whatever is left and closes the terminal.
void closeSession(TerminalSession& session);

// Reads what the game wrote until `done` holds, for at most `seconds`.
bool waitUntil(TerminalSession& session, const std::function<bool()>& done, double seconds = 30);

// Waits for a frame after the first `from` frames that satisfies `wanted`.
const Frame* waitForFrame(TerminalSession& session, size_t from,
                          const std::function<bool(const Frame&)>& wanted, double seconds = 30);

// Waits until `count` frames in a row, after the first `from`, show "@" at
// the same cell with the same score, and returns the last of them; nullptr
// when the player will not stay put.
const Frame* waitUntilStill(TerminalSession& session, size_t from = 0, int count = 6,
                            double seconds = 30);

void type(TerminalSession& session, const std::string& keys);
// Changes the terminal's size, as a user dragging its window does.
void resizeTerminal(TerminalSession& session, TerminalSize size);
// Types a long input a piece at a time, reading the frames meanwhile so that
// neither side blocks the other.
bool typeAll(TerminalSession& session, const std::string& keys, double seconds = 60);

// The game's peak resident memory so far, in KiB.
long peakMemoryKiB(pid_t pid);
// Like fg, or with `inForeground` false like bg, after the job stopped.
void resumeJob(TerminalSession& session, bool inForeground = true);
bool waitForJobState(TerminalSession& session, JobState state, double seconds = 30);

bool sameSettings(const termios& a, const termios& b);
std::string describeSettings(const termios& t);

// Is the cursor visible after everything written so far?
bool cursorVisible(const std::string& output);

// Has the game left its own screen, the terminal's alternate screen, and
// written nothing after that: is the user's own screen showing as it was?
bool backOnUserScreen(const std::string& output);

// The state letter of a process in /proc (R, S, T, ...), or 0.
char processState(pid_t pid);

// The game to play: the binary built beside these tests, or the command in
// LABIRINT_GAME, such as "wine build/windows/labirint.exe".
std::vector<std::string> gameCommand();

// Arrow keys as a terminal sends them.
extern const char* const arrowUp;
extern const char* const arrowDown;
extern const char* const arrowLeft;
extern const char* const arrowRight;

// Plays until the score reaches 500, steering like a player who heads for
// the nearest dot and turns at each corner; it needs to know nothing of the
// game's state beyond what the frames show. Returns false if it gives up.
// With `releases`, each arrow is tapped: pressed, then released, as a
// terminal with the keyboard enhancement protocol reports it.
bool playToWin(TerminalSession& session, double seconds = 120, bool releases = false);

// The release of an arrow key in the keyboard enhancement protocol.
std::string released(const char* arrow);
