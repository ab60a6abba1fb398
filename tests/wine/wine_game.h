// The fixture of the Wine tests: a tmux pane of the test's own, in which the
// console probe runs the game under Wine with its calls traced, and what the
// test can do to it and read from it while it plays.
#pragma once

#include "relay_trace.h"
#include "tmux_pane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class WineGame : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::string file(const char* name) const; // in the test's own folder
    // Lines for the probe: records to write into the console, or requests.
    void send(const std::string& lines) const;

    // The probe with `game` (in the Windows build) and `options`, in a
    // pane of this size that shows lines of the shell's first; it starts
    // once a file "go" exists.
    void startProbe(const char* game, const char* options, int columns = 80, int lines = 24);

    // What the game shows: the pane, or the last frame in `framesFile`
    // when its output goes there.
    std::vector<std::string> seenLines();
    Seen now();
    std::string screenText(); // the lines seen, for a failure's message
    // The player stays at this cell over a frame's time or more.
    bool restsAt(int row, int column);
    // The game shows `screen`, now or within a few seconds.
    bool shows(const std::vector<std::string>& screen);
    // Every byte the game and Wine have sent to the terminal.
    [[nodiscard]] long outputBytes() const;

    // The game, against a wall, waits for a change; the arrow `typed` into
    // the wall once more wakes it, and it draws nothing.
    void checkParkedWritesNothing(const char* typed);
    // The pane, scribbled on behind the game's back, shows `expected` again
    // after Ctrl-L (or, when not `ctrlL`, the focus lost and regained).
    void checkHeals(bool ctrlL, const std::vector<std::string>& expected);

    Pane pane;
    std::string framesFile;
    std::string directory;
    int commands = -1;
    RelayTrace trace;
};
