/*
 * Runs a program under a small job shell in a pseudo-terminal and tracks it through two channels:
 * the terminal's master side carries its output and keys, and a pair of pipes carries job reports
 * one way and commands the other. startSession sets these up and returns once the first report
 * names the game or 30 seconds pass. From then on the session advances only while a caller waits
 * or reads, because pump and readOnce are what append output, feed the screen and apply reports.
 * closeSession ends the processes and resets the session.
 */
#include "terminal_session.h"

#include "job_shell.h"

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
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point after(double seconds) {
    return Clock::now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Rounds down to whole milliseconds and never goes below 0: poll takes a negative timeout as "wait
// forever", so a deadline already passed must not reach it as one.
int millisecondsUntil(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

// The meaning of `value` depends on the kind: the game's pid when started, the stop signal when
// stopped, the wait status when ended. `before` is set only at the start, so it can be compared
// with `latest` after a stop or an end.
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

// One read of the terminal, fed to the screen as it came: false when
// there was nothing to read.
bool readOnce(TerminalSession& session) {
    char bytes[4096];
    const ssize_t count = read(session.terminal, bytes, sizeof bytes);
    // End of file and errors, including EAGAIN when the terminal is non-blocking, all count as
    // nothing to read.
    if (count <= 0) {
        return false;
    }
    const std::string chunk(bytes, static_cast<size_t>(count));
    session.output += chunk;
    feedScreen(session.reader, chunk);
    return true;
}

// Waits up to `milliseconds` for output or a report and takes it in.
void pump(TerminalSession& session, int milliseconds) {
    pollfd ready[2] = {{session.terminal, POLLIN, 0}, {session.reports, POLLIN, 0}};
    // A timeout and an interrupted poll both return here; callers loop against their own deadline.
    if (poll(ready, 2, milliseconds) <= 0) {
        return;
    }
    if ((ready[0].revents & POLLIN) != 0) {
        readOnce(session);
    }
    if ((ready[1].revents & POLLIN) != 0) {
        Report report;
        // Only a whole Report is applied; the 0 bytes read at end of file change nothing.
        if (read(session.reports, &report, sizeof report) == sizeof report) {
            takeReport(session, report);
        }
    }
}

} // namespace

void startSession(TerminalSession& session, const std::vector<std::string>& argv, TerminalSize size,
                  bool inBackground, const termios* settings) {
    int reports[2];
    int commands[2];
    // Close-on-exec keeps these pipes out of programs the shell executes. On failure session.game
    // stays -1, which is how callers learn that nothing started.
    if (pipe2(reports, O_CLOEXEC) != 0 || pipe2(commands, O_CLOEXEC) != 0) {
        return;
    }
    openScreen(session.reader, size);
    winsize window = {};
    window.ws_row = size.rows;
    window.ws_col = size.columns;
    const pid_t shell = forkpty(&session.terminal, nullptr, settings, &window);
    if (shell == 0) {
        // If the child kept its copy of the commands' write end, it could never see end of file on
        // that pipe.
        close(reports[0]);
        close(commands[1]);
        // The terminal is libvterm, which is an xterm with colours;
        // whatever the tests were started from, the game is told so, and
        // a test that wants no colour asks for it.
        setenv("TERM", "xterm", 1);
        unsetenv("NO_COLOR");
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
        // A negative pid signals the whole process group, so processes sharing the game's group go
        // with it.
        kill(-session.game, SIGKILL);
        kill(-session.game, SIGCONT);
    }
    // Closing the master hangs up the terminal before waitpid, which has no time limit, waits for
    // the shell to end.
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
    // With the defaults back, a second close finds only -1 descriptors and pids and does nothing.
    session = TerminalSession{};
}

bool waitUntil(TerminalSession& session, const std::function<bool()>& done, double seconds) {
    const Clock::time_point deadline = after(seconds);
    // The condition is tested before the deadline, so one that already holds succeeds even with 0
    // seconds.
    while (!done()) {
        if (Clock::now() >= deadline) {
            return false;
        }
        // Waits are cut to 100 ms so that a condition which depends on something other than output
        // or reports is still looked at again.
        pump(session, std::min(millisecondsUntil(deadline), 100));
    }
    return true;
}

// A read that finds nothing waits first for what the kernel still holds on
// its way from the game to the terminal's master side, so reading until
// one finds nothing reads everything written so far.
void readAllWritten(TerminalSession& session) {
    const int flags = fcntl(session.terminal, F_GETFL);
    // Without this the last read, the one that finds nothing, would block. The old flags return
    // afterwards, as the other reads and writes expect.
    fcntl(session.terminal, F_SETFL, flags | O_NONBLOCK);
    while (readOnce(session)) {
    }
    fcntl(session.terminal, F_SETFL, flags);
}

void type(TerminalSession& session, const std::string& keys) {
    const ssize_t written = write(session.terminal, keys.data(), keys.size());
    (void)written;
}

void resizeTerminal(TerminalSession& session, TerminalSize size) {
    // The terminal takes its new size before the game hears of it; what the
    // game wrote for the old size and is still on its way lands on the new.
    resizeScreen(session.reader, size);
    winsize window = {};
    window.ws_row = size.rows;
    window.ws_col = size.columns;
    // When the size really changes, the kernel sends SIGWINCH to the terminal's foreground process
    // group.
    ioctl(session.terminal, TIOCSWINSZ, &window);
}

// True means that the terminal accepted every byte, not that the game has read them.
bool typeAll(TerminalSession& session, const std::string& keys, double seconds) {
    const Clock::time_point deadline = after(seconds);
    size_t sent = 0;
    while (sent < keys.size()) {
        if (Clock::now() >= deadline || session.state == JobState::Ended) {
            return false;
        }
        pollfd ready = {session.terminal, POLLOUT, 0};
        if (poll(&ready, 1, 10) > 0 && (ready.revents & POLLOUT) != 0) {
            const size_t piece = std::min<size_t>(keys.size() - sent, 512);
            const int flags = fcntl(session.terminal, F_GETFL);
            // POLLOUT promises some room, not room for the whole piece, so a blocking write could
            // hang here. A short write advances `sent` by what was taken: 1300 bytes go as 512,
            // 512 and 276 if each piece fits, and in more steps otherwise.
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

void foregroundRunningJob(TerminalSession& session) {
    const ssize_t written = write(session.commands, "F", 1);
    (void)written;
}

void resumeJob(TerminalSession& session, bool inForeground) {
    // Set before the command is sent, so that a later wait for Stopped cannot be satisfied by the
    // previous stop.
    session.state = JobState::Running;
    const ssize_t written = write(session.commands, inForeground ? "f" : "b", 1);
    (void)written;
}

bool waitForJobState(TerminalSession& session, JobState state, double seconds) {
    if (!waitUntil(
            session, [&] { return session.state == state; }, seconds)) {
        return false;
    }
    // Reports and output travel separately, so a report can arrive ahead of output written before
    // it.
    readAllWritten(session);
    return true;
}

// Compares field by field, not the structs' raw bytes, so padding cannot make equal settings
// differ.
bool sameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

std::string describeSettings(const termios& t) {
    std::ostringstream text;
    // The control characters are cast to int because they are unsigned chars and would print as
    // characters.
    text << std::hex << "iflag " << t.c_iflag << " oflag " << t.c_oflag << " cflag " << t.c_cflag
         << " lflag " << t.c_lflag << std::dec << " VMIN " << int(t.c_cc[VMIN]) << " VTIME "
         << int(t.c_cc[VTIME]);
    return text.str();
}

bool cursorVisible(const TerminalSession& session) {
    return cursorVisible(session.reader);
}

bool backOnUserScreen(const TerminalSession& session) {
    return showsUserScreenAgain(session.reader);
}

// An unset or empty variable selects the built binary. Words are split at whitespace with no
// quoting, so a path containing a space would come apart.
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

std::vector<std::string> gameInShell(const char* shell, const std::string& script) {
    std::vector<std::string> argv = {shell, "-c", script};
    const std::vector<std::string> game = gameCommand();
    argv.insert(argv.end(), game.begin(), game.end());
    return argv;
}
