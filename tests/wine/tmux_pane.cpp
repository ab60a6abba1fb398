/*
 * Drives a tmux server by running one tmux command per request, with the server's name as the link
 * between them. startPane must come first, since it makes up the name that the other calls pass
 * after -L. A look at the screen goes from capture-pane through tmux() into lines, in which
 * findFrame searches for a maze; waitFor repeats such looks until one satisfies the caller or time
 * runs out.
 */
#include "tmux_pane.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

bool startPane(Pane& pane, const std::string& command, int columns, int lines) {
    static int panes = 0;
    // The process id keeps test processes apart and the counter keeps one process's panes apart:
    // process 812 names its first two labirint-test-812-0 and labirint-test-812-1.
    pane.socket = "labirint-test-" + std::to_string(getpid()) + "-" + std::to_string(panes++);
    // No user configuration: default options, as a new tmux user has them.
    const std::string start = "tmux -f /dev/null -L " + pane.socket + " new-session -d -x " +
                              std::to_string(columns) + " -y " + std::to_string(lines) + " " +
                              shellWord(command);
    return std::system(start.c_str()) == 0;
}

void stopPane(Pane& pane) {
    if (!pane.socket.empty()) {
        tmux(pane, "kill-server");
        pane.socket.clear();
    }
}

std::string tmux(const Pane& pane, const std::string& arguments) {
    // The shell parses `arguments`, so callers quote what it would take for itself: an unquoted
    // #{history_size} would start a comment. With errors discarded, a failed command looks like
    // one that printed nothing.
    const std::string command = "tmux -L " + pane.socket + " " + arguments + " 2>/dev/null";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char buffer[4096];
    for (size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, count);
    }
    pclose(pipe);
    return output;
}

std::vector<std::string> screenLines(const Pane& pane) {
    std::vector<std::string> lines;
    std::istringstream text(tmux(pane, "capture-pane -p"));
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    return lines;
}

int historySize(const Pane& pane) {
    const std::string size = tmux(pane, "display-message -p '#{history_size}'");
    return size.empty() ? -1 : std::atoi(size.c_str());
}

bool waitFor(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(seconds));
    // The condition is tried before the clock, so it runs at least once even with `seconds` at 0.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

Seen findFrame(const std::vector<std::string>& lines) {
    const std::string wall(28, '#');
    Seen seen;
    for (size_t top = 0; top + 9 < lines.size(); ++top) {
        if (lines[top].compare(0, wall.size(), wall) != 0 ||
            lines[top + 8].compare(0, wall.size(), wall) != 0 ||
            lines[top + 9].compare(0, 6, "Scor: ") != 0) {
            continue;
        }
        seen.frame = true;
        seen.score = std::atoi(lines[top + 9].c_str() + 6);
        for (int row = 0; row < 9; ++row) {
            // The row counts from the frame's top wall, the column from the screen's left edge.
            // Without an "@", both stay -1 though `frame` is true.
            const size_t column = lines[top + static_cast<size_t>(row)].find('@');
            if (column != std::string::npos) {
                seen.row = row;
                seen.column = static_cast<int>(column);
            }
        }
        return seen;
    }
    return seen;
}

std::string shellWord(const std::string& word) {
    std::string text = "'";
    for (const char c : word) {
        // A quote cannot be escaped inside single quotes, so the word is closed, an escaped quote
        // added and the word reopened: it's becomes 'it'\''s'.
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return text + "'";
}
