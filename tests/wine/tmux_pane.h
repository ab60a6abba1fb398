// A tmux server of the test's own with one pane, 80x24 unless asked otherwise: a real terminal
// emulator whose screen and scrollback the test can read, and into which it
// types as a user does.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct Pane {
    std::string socket; // the server's name, for tmux -L
};

// Starts a server running `command` (through sh) in one pane of this size.
bool startPane(Pane& pane, const std::string& command, int columns = 80, int lines = 24);
void stopPane(Pane& pane);

// Runs tmux with `arguments` on the pane's server; returns what it printed.
std::string tmux(const Pane& pane, const std::string& arguments);

std::vector<std::string> screenLines(const Pane& pane);
int historySize(const Pane& pane);

// Polls `done` (at least every 20 ms) until it holds or `seconds` pass.
bool waitFor(const std::function<bool()>& done, double seconds = 30);

// What a frame on the screen shows: where "@" is, and the score.
struct Seen {
    bool frame = false;
    int row = -1;
    int column = -1;
    int score = -1;
};
Seen findFrame(const std::vector<std::string>& lines);

// Quotes `word` for sh.
std::string shellWord(const std::string& word);
