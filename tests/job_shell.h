// A small job-control shell, run in the pseudo-terminal's session in place
// of a login shell: it starts the game as a job and tells the test, through
// a pipe, when the job started, stopped or ended.
#pragma once

#include <termios.h>

#include <string>
#include <vector>

enum class ReportKind { Started, Stopped, Ended };

struct Report {
    ReportKind kind;
    int value;   // the game's pid, the stop signal or the wait status
    int spilled; // input left for the shell once the game ended
    termios terminal;
};

// Runs argv in place of this process; exits with 127 if it cannot.
[[noreturn]] void execute(const std::vector<std::string>& argv);

// Like an interactive shell: the game runs as a job of its own; when it
// stops, the shell takes the terminal back and restores its own settings;
// it then waits for the test's command on `commands`, 'f' for fg or 'b'
// for bg, or 'F' for fg of a job still running, which sends no SIGCONT.
// Reports go to `reports`.
[[noreturn]] void runJobShell(const std::vector<std::string>& argv, int reports, int commands,
                              bool inBackground);
