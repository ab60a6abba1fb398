// The table of the Windows console's cases under Wine, and the phases of a
// case: how the game is played, how it is ended, what must hold after.
#pragma once

#include "maze_runs.h"
#include "wine_game.h"

#include <ostream>
#include <vector>

// One thing done during play, and where the player must then come to rest
// (nowhere in particular when `row` is -1).
struct Step {
    const char* typed;    // tmux key names, typed into the terminal, or
    const char* injected; // lines for the probe: records written to the console
    int row;
    int column;
    const char* reply = nullptr;       // the probe's report line awaited, by its first word
    const char* tmuxCommand = nullptr; // run first, on the pane's server: a resize
};

// Where the game's standard output goes.
enum class Output {
    Console,
    File,       // the probe's file "frames", where frames follow one another
    UnreadPipe, // a pipe that nobody reads, full after a few frames
};

// What is checked once the steps are done.
enum class Then {
    Nothing,
    // Woken by a key that changes nothing, the game draws nothing.
    ParkedWritesNothing,
    // The screen, scribbled on from outside, is drawn whole again.
    CtrlLHeals,
    FocusRegainedHeals,
    // Colours and a shown cursor that another program left on the terminal
    // are gone after Ctrl-L.
    ColoursAndCursorRepaired,
    // With no steps: the release of the arrow that wins into a wall hands
    // the poll to the one still held, which moves the player.
    ReleaseHandsOver,
    // The window is too small: its notice shows, cut to the window's width.
    NoticeFits,
    // The first frame's cells, and those after the runs, each in the
    // colours of its kind (a wall, a dot, the player, the rest).
    CellsInTheirColours,
};

// How the game ends.
enum class Ending {
    CtrlC,        // typed
    CtrlCAtStart, // by the probe, while the game is starting
    ProbeCtrlC,   // by the probe, which measures how long the end takes
    // Won by sight, Space held down all along; modifier keys alone, and the
    // auto-repeat of Space, at the final prompt, which must go on waiting;
    // then a key, or a Ctrl-C as a console delivers it (Ctrl down, then the
    // event).
    WonThenKey,
    WonThenCtrlC,
};

struct ConsoleCase {
    const char* name;
    const char* game;    // in the Windows build
    const char* options; // for the probe
    std::vector<Step> steps;
    Then then = Then::Nothing;
    Ending ending = Ending::CtrlC;
    Output output = Output::Console;
    int columns = 80;
    int lines = 24;
    // Played after a game won and ended in the same console.
    bool secondGame = false;
};

inline void PrintTo(const ConsoleCase& c, std::ostream* os) {
    *os << c.name;
}

class WineConsole : public WineGame, public ::testing::WithParamInterface<ConsoleCase> {
  protected:
    // The steps, each waited for; checks of the screen and the trace.
    void playSteps();
    // Runs the player back and forth along its row, each run waited for.
    void playOn();
    // The game, held in a write to the unread pipe.
    void holdTheOutput();
    void checkNotice();
    void endGame();
    void checkGivenBack(const std::string& before);

    // In wakes_and_repairs.cpp:
    // At the final prompt: modifiers alone, read and ignored.
    void checkModifiersIgnored();
    // Writes `records` into the console of a game waiting for input; returns
    // once it has read them all and waits again, or did more than take them
    // in, which fails the test: `records` must not have woken its frame loop.
    void sendToWaitingGame(const std::string& records, const char* what);
    // The first game, won, ended with a key; the same console then holds
    // the game again, showing its first frame.
    void winAndStartAgain();
    // Right held runs the player along row 1, Up held too stops it there,
    // into the wall; Up's release wakes the waiting game, and Right takes
    // over. Right's release behind a held Up then leaves the game waiting.
    void checkReleaseWakes();
    // Another program's colours and shown cursor, then Ctrl-L.
    void checkColoursRepaired(const std::vector<std::string>& expected);

    // In colours.cpp, in the colours the case's options leave the game:
    // The probe's file of the cells of the active screen buffer's window.
    std::string dumpCells(const std::string& name);
    // The window shows `expected` from its top, each cell in the colours of
    // its kind.
    void checkColours(const std::string& name, const std::vector<std::string>& expected);
    // After a won game: the user's screen holds `wonFrame` in its colours.
    void checkKeptColours();

    std::vector<std::string> screenBefore;
    int historyBefore = 0;
    std::vector<std::string> wonFrame; // as the final prompt showed it
    Cell end = {-1, -1};               // where the steps left the player
    int moves = 0;                     // that the steps made, each a frame drawn
    size_t drains = 0;                 // "drained" replies asked of the probe
};
