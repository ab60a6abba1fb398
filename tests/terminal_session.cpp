#include "terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <queue>
#include <sstream>

const char* const arrowUp = "\x1b[A";
const char* const arrowDown = "\x1b[B";
const char* const arrowLeft = "\x1b[D";
const char* const arrowRight = "\x1b[C";

namespace {

// ---- The job-control shell, run in the terminal's session ----------------

enum class ReportKind { Started, Stopped, Ended };

struct Report {
    ReportKind kind;
    int value; // the game's pid, the stop signal or the wait status
    int spilled;
    termios terminal;
};

void sendReport(int to, ReportKind kind, int value, int spilled) {
    Report report = {};
    report.kind = kind;
    report.value = value;
    report.spilled = spilled;
    tcgetattr(STDIN_FILENO, &report.terminal);
    const ssize_t written = write(to, &report, sizeof report);
    (void)written;
}

// Bytes typed during the game and still queued for whoever reads the
// terminal next. Canonical mode hides an unfinished line, so look in
// non-canonical mode and put the settings back.
int queuedInput() {
    termios settings;
    if (tcgetattr(STDIN_FILENO, &settings) != 0) {
        return -1;
    }
    termios raw = settings;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    int queued = 0;
    ioctl(STDIN_FILENO, FIONREAD, &queued);
    tcsetattr(STDIN_FILENO, TCSANOW, &settings);
    return queued;
}

// The settings a line editor such as readline puts the terminal in while it
// waits at the prompt: what a game started in the background must not take
// for the terminal as it was.
termios lineEditorSettings(const termios& settings) {
    termios raw = settings;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

// Like an interactive shell: the game runs as a job of its own; when it
// stops, the shell takes the terminal back and restores its own settings;
// it then waits for the test's command, 'f' for fg or 'b' for bg.
[[noreturn]] void runJobShell(const std::vector<std::string>& argv, int reports, int commands,
                              bool inBackground) {
    for (const int number : {SIGTTOU, SIGTTIN, SIGTSTP, SIGINT, SIGQUIT}) {
        std::signal(number, SIG_IGN);
    }
    termios shellSettings;
    tcgetattr(STDIN_FILENO, &shellSettings);
    const pid_t game = fork();
    if (game == 0) {
        setpgid(0, 0);
        if (!inBackground) {
            tcsetpgrp(STDIN_FILENO, getpid());
        }
        // As a login shell starts a job, whatever the tests were started
        // with (nohup, say).
        for (const int number : {SIGTTOU, SIGTTIN, SIGTSTP, SIGINT, SIGQUIT, SIGHUP, SIGTERM}) {
            std::signal(number, SIG_DFL);
        }
        close(reports);
        close(commands);
        execute(argv);
    }
    setpgid(game, game);
    sendReport(reports, ReportKind::Started, game, 0);
    const auto resume = [&] {
        char command = 0;
        if (read(commands, &command, 1) != 1) {
            _exit(1);
        }
        if (command == 'f') {
            tcsetattr(STDIN_FILENO, TCSADRAIN, &shellSettings);
            tcsetpgrp(STDIN_FILENO, game);
        }
        kill(-game, SIGCONT);
    };
    if (inBackground) {
        const termios lineEditor = lineEditorSettings(shellSettings);
        tcsetattr(STDIN_FILENO, TCSADRAIN, &lineEditor);
        resume();
    } else {
        tcsetpgrp(STDIN_FILENO, game);
    }
    for (;;) {
        int status = 0;
        if (waitpid(game, &status, WUNTRACED) < 0) {
            _exit(1);
        }
        tcsetpgrp(STDIN_FILENO, getpgrp());
        if (WIFSTOPPED(status)) {
            sendReport(reports, ReportKind::Stopped, WSTOPSIG(status), 0);
            tcsetattr(STDIN_FILENO, TCSADRAIN, &shellSettings);
            resume();
            continue;
        }
        termios settings;
        tcgetattr(STDIN_FILENO, &settings);
        const int spilled = queuedInput();
        Report report = {};
        report.kind = ReportKind::Ended;
        report.value = status;
        report.spilled = spilled;
        report.terminal = settings;
        const ssize_t written = write(reports, &report, sizeof report);
        (void)written;
        _exit(0);
    }
}

// ---- Reading the frames ---------------------------------------------------

std::string withoutControls(const std::string& line) {
    std::string plain;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\x1b' && i + 1 < line.size()) {
            const char kind = line[++i];
            if (kind == '[') { // CSI: up to a final byte
                while (i + 1 < line.size() && !(line[i + 1] >= 0x40 && line[i + 1] <= 0x7e)) {
                    ++i;
                }
                ++i;
            } else if (kind == ']') { // OSC: up to BEL or ST
                while (i + 1 < line.size() && line[i + 1] != '\x07' && line[i + 1] != '\x1b') {
                    ++i;
                }
                ++i;
            }
            continue;
        }
        if (c != '\r' && c != '\x1b') {
            plain.push_back(c);
        }
    }
    return plain;
}

bool looksLikeMazeRow(const std::string& line) {
    return line.size() == static_cast<size_t>(mazeColumns) && line.front() == '#' &&
           line.back() == '#';
}

void takeLine(FrameReader& reader, const std::string& line) {
    const std::string prefix = "Scor: ";
    if (line.compare(0, prefix.size(), prefix) == 0 && reader.recentLines.size() >= 9) {
        Frame frame;
        frame.rows.assign(reader.recentLines.end() - mazeRows, reader.recentLines.end());
        if (std::all_of(frame.rows.begin(), frame.rows.end(), looksLikeMazeRow)) {
            frame.score = std::atoi(line.c_str() + prefix.size());
            for (int r = 0; r < mazeRows; ++r) {
                const size_t c = frame.rows[r].find('@');
                if (c != std::string::npos) {
                    frame.row = r;
                    frame.column = static_cast<int>(c);
                }
            }
            reader.frames.push_back(frame);
        }
    }
    reader.recentLines.push_back(line);
    if (reader.recentLines.size() > static_cast<size_t>(mazeRows)) {
        reader.recentLines.erase(reader.recentLines.begin());
    }
}

using Clock = std::chrono::steady_clock;

Clock::time_point after(double seconds) {
    return Clock::now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

int millisecondsUntil(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

void takeReport(TerminalSession& session, const Report& report) {
    switch (report.kind) {
    case ReportKind::Started:
        session.game = report.value;
        session.before = report.terminal;
        session.state = JobState::Running;
        break;
    case ReportKind::Stopped:
        session.state = JobState::Stopped;
        session.status = report.value;
        session.latest = report.terminal;
        break;
    case ReportKind::Ended:
        session.state = JobState::Ended;
        session.status = report.value;
        session.spilledBytes = report.spilled;
        session.latest = report.terminal;
        break;
    }
}

// Waits up to `milliseconds` for output or a report and takes it in.
void pump(TerminalSession& session, int milliseconds) {
    pollfd ready[2] = {{session.terminal, POLLIN, 0}, {session.reports, POLLIN, 0}};
    if (poll(ready, 2, milliseconds) <= 0) {
        return;
    }
    if (ready[0].revents & POLLIN) {
        char bytes[4096];
        const ssize_t count = read(session.terminal, bytes, sizeof bytes);
        if (count > 0) {
            session.output.append(bytes, static_cast<size_t>(count));
            readFrames(session.reader, session.output);
        }
    }
    if (ready[1].revents & POLLIN) {
        Report report;
        if (read(session.reports, &report, sizeof report) == sizeof report) {
            takeReport(session, report);
        }
    }
}

} // namespace

void execute(const std::vector<std::string>& argv) {
    std::vector<char*> args(argv.size() + 1, nullptr);
    std::transform(argv.begin(), argv.end(), args.begin(),
                   [](const std::string& arg) { return const_cast<char*>(arg.c_str()); });
    execvp(args[0], args.data());
    _exit(127);
}

void readFrames(FrameReader& reader, const std::string& output) {
    for (;;) {
        const size_t end = output.find('\n', reader.scanned);
        if (end == std::string::npos) {
            return;
        }
        takeLine(reader, withoutControls(output.substr(reader.scanned, end - reader.scanned)));
        reader.scanned = end + 1;
    }
}

std::vector<std::string> firstMaze() {
    return {
        "############################", "#@                        .#",
        "#                     .###.#", "#                 ####.###.#",
        "#               ...........#", "#######.#############.######",
        "#..#....................#..#", "#....##################....#",
        "############################",
    };
}

void startSession(TerminalSession& session, const std::vector<std::string>& argv, TerminalSize size,
                  bool inBackground) {
    int reports[2];
    int commands[2];
    if (pipe2(reports, O_CLOEXEC) != 0 || pipe2(commands, O_CLOEXEC) != 0) {
        return;
    }
    winsize window = {};
    window.ws_row = size.rows;
    window.ws_col = size.columns;
    const pid_t shell = forkpty(&session.terminal, nullptr, nullptr, &window);
    if (shell == 0) {
        close(reports[0]);
        close(commands[1]);
        runJobShell(argv, reports[1], commands[0], inBackground);
    }
    close(reports[1]);
    close(commands[0]);
    session.shell = shell;
    session.reports = reports[0];
    session.commands = commands[1];
    const Clock::time_point deadline = after(30);
    while (session.game < 0 && Clock::now() < deadline) {
        pump(session, millisecondsUntil(deadline));
    }
}

void closeSession(TerminalSession& session) {
    if (session.game > 0 && session.state != JobState::Ended) {
        kill(-session.game, SIGKILL);
        kill(-session.game, SIGCONT);
    }
    if (session.terminal >= 0) {
        close(session.terminal);
    }
    if (session.shell > 0) {
        waitpid(session.shell, nullptr, 0);
    }
    for (const int fd : {session.reports, session.commands}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    session = TerminalSession{};
}

bool waitUntil(TerminalSession& session, const std::function<bool()>& done, double seconds) {
    const Clock::time_point deadline = after(seconds);
    while (!done()) {
        if (Clock::now() >= deadline) {
            return false;
        }
        pump(session, std::min(millisecondsUntil(deadline), 100));
    }
    return true;
}

const Frame* waitForFrame(TerminalSession& session, size_t from,
                          const std::function<bool(const Frame&)>& wanted, double seconds) {
    const Frame* found = nullptr;
    size_t next = from;
    waitUntil(
        session,
        [&] {
            for (; next < session.reader.frames.size(); ++next) {
                if (wanted(session.reader.frames[next])) {
                    found = &session.reader.frames[next];
                    return true;
                }
            }
            return false;
        },
        seconds);
    return found;
}

const Frame* waitUntilStill(TerminalSession& session, size_t from, int count, double seconds) {
    const std::vector<Frame>& frames = session.reader.frames;
    const bool still = waitUntil(
        session,
        [&] {
            if (frames.size() < from + static_cast<size_t>(count)) {
                return false;
            }
            const Frame& last = frames.back();
            return std::all_of(frames.end() - count, frames.end(), [&](const Frame& f) {
                return f.row == last.row && f.column == last.column && f.score == last.score;
            });
        },
        seconds);
    return still ? &frames.back() : nullptr;
}

void type(TerminalSession& session, const std::string& keys) {
    const ssize_t written = write(session.terminal, keys.data(), keys.size());
    (void)written;
}

void resizeTerminal(TerminalSession& session, TerminalSize size) {
    winsize window = {};
    window.ws_row = size.rows;
    window.ws_col = size.columns;
    ioctl(session.terminal, TIOCSWINSZ, &window);
}

bool typeAll(TerminalSession& session, const std::string& keys, double seconds) {
    const Clock::time_point deadline = after(seconds);
    size_t sent = 0;
    while (sent < keys.size()) {
        if (Clock::now() >= deadline || session.state == JobState::Ended) {
            return false;
        }
        pollfd ready = {session.terminal, POLLOUT, 0};
        if (poll(&ready, 1, 10) > 0 && (ready.revents & POLLOUT)) {
            const size_t piece = std::min<size_t>(keys.size() - sent, 512);
            const int flags = fcntl(session.terminal, F_GETFL);
            fcntl(session.terminal, F_SETFL, flags | O_NONBLOCK);
            const ssize_t written = write(session.terminal, keys.data() + sent, piece);
            fcntl(session.terminal, F_SETFL, flags);
            if (written > 0) {
                sent += static_cast<size_t>(written);
            }
        }
        pump(session, 0);
    }
    return true;
}

long peakMemoryKiB(pid_t pid) {
    FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (status == nullptr) {
        return -1;
    }
    long peak = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "VmHWM: %ld", &peak) == 1) {
            break;
        }
    }
    std::fclose(status);
    return peak;
}

void resumeJob(TerminalSession& session, bool inForeground) {
    session.state = JobState::Running;
    const ssize_t written = write(session.commands, inForeground ? "f" : "b", 1);
    (void)written;
}

bool waitForJobState(TerminalSession& session, JobState state, double seconds) {
    return waitUntil(
        session, [&] { return session.state == state; }, seconds);
}

bool sameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

std::string describeSettings(const termios& t) {
    std::ostringstream text;
    text << std::hex << "iflag " << t.c_iflag << " oflag " << t.c_oflag << " cflag " << t.c_cflag
         << " lflag " << t.c_lflag << std::dec << " VMIN " << int(t.c_cc[VMIN]) << " VTIME "
         << int(t.c_cc[VTIME]);
    return text.str();
}

bool backOnUserScreen(const std::string& output) {
    const std::string leave = "\x1b[?1049l";
    const size_t left = output.rfind(leave);
    const size_t entered = output.rfind("\x1b[?1049h");
    return left != std::string::npos && (entered == std::string::npos || entered < left) &&
           output.find("Scor", left) == std::string::npos;
}

char processState(pid_t pid) {
    FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (stat == nullptr) {
        return 0;
    }
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, stat) != nullptr;
    std::fclose(stat);
    const char* afterName = read ? std::strrchr(line, ')') : nullptr;
    return afterName != nullptr && afterName[1] == ' ' ? afterName[2] : '\0';
}

std::vector<std::string> gameCommand() {
    const char* command = std::getenv("LABIRINT_GAME");
    if (command == nullptr || *command == '\0') {
        return {LABIRINT_PATH};
    }
    std::vector<std::string> words;
    std::istringstream split(command);
    for (std::string word; split >> word;) {
        words.push_back(word);
    }
    return words;
}

bool cursorVisible(const std::string& output) {
    const size_t hidden = output.rfind("\x1b[?25l");
    const size_t shown = output.rfind("\x1b[?25h");
    return hidden == std::string::npos || (shown != std::string::npos && shown > hidden);
}

// ---- A player that plays to win -------------------------------------------

namespace {

struct Step {
    int rows;
    int columns;
    const char* key;
};

const Step steps[] = {{-1, 0, arrowUp}, {1, 0, arrowDown}, {0, -1, arrowLeft}, {0, 1, arrowRight}};

bool open(const Frame& frame, int row, int column) {
    return row >= 0 && row < mazeRows && column >= 0 && column < mazeColumns &&
           frame.rows[row][column] != '#';
}

// The first step of a shortest path from (row, column) to the nearest dot
// other than the one there, or -1.
int firstStepToADot(const Frame& frame, int row, int column) {
    std::vector<int> firstStep(mazeRows * mazeColumns, -2);
    std::queue<std::pair<int, int>> pending;
    firstStep[row * mazeColumns + column] = -1;
    pending.push({row, column});
    while (!pending.empty()) {
        const auto [r, c] = pending.front();
        pending.pop();
        const int via = firstStep[r * mazeColumns + c];
        if (via >= 0 && frame.rows[r][c] == '.') {
            return via;
        }
        for (int s = 0; s < 4; ++s) {
            const int nr = r + steps[s].rows;
            const int nc = c + steps[s].columns;
            if (open(frame, nr, nc) && firstStep[nr * mazeColumns + nc] == -2) {
                firstStep[nr * mazeColumns + nc] = via >= 0 ? via : s;
                pending.push({nr, nc});
            }
        }
    }
    return -1;
}

} // namespace

std::string released(const char* arrow) {
    return std::string("\x1b[1;1:3") + arrow[2];
}

bool playToWin(TerminalSession& session, double seconds, bool releases) {
    // The direction the game moves in: unknown at first, then the last arrow
    // typed. A key typed now is read before the next frame is drawn and
    // steers the move after it, from where that frame shows the player.
    int heading = -1;
    size_t seen = 0;
    int expectedRow = -1;
    int expectedColumn = -1;
    const std::vector<Frame>& frames = session.reader.frames;
    return waitUntil(
        session,
        [&] {
            if (frames.size() == seen) {
                return false;
            }
            seen = frames.size();
            const Frame& now = frames.back();
            if (now.score >= 500) {
                return true;
            }
            if (now.row < 0) {
                return false;
            }
            // A key that arrived late, or frames that came in a burst: type
            // the wanted arrow again even if it is the one believed in force.
            const bool surprised = now.row != expectedRow || now.column != expectedColumn;
            int row = now.row;
            int column = now.column;
            Frame next = now;
            if (heading >= 0 &&
                open(now, row + steps[heading].rows, column + steps[heading].columns)) {
                row += steps[heading].rows;
                column += steps[heading].columns;
            }
            next.rows[now.row][now.column] = ' ';
            next.rows[row][column] = '@';
            const int wanted = firstStepToADot(next, row, column);
            if (wanted >= 0 && (wanted != heading || surprised)) {
                type(session, releases ? steps[wanted].key + released(steps[wanted].key)
                                       : std::string(steps[wanted].key));
                heading = wanted;
            }
            expectedRow = row;
            expectedColumn = column;
            return false;
        },
        seconds);
}
