#include "job_shell.h"

#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

namespace {

void sendReport(int to, ReportKind kind, int value, int spilled, const termios& terminal) {
    Report report = {};
    report.kind = kind;
    report.value = value;
    report.spilled = spilled;
    report.terminal = terminal;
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

[[noreturn]] void startJob(const std::vector<std::string>& argv, int reports, int commands,
                           bool inBackground) {
    setpgid(0, 0);
    if (!inBackground) {
        tcsetpgrp(STDIN_FILENO, getpid());
    }
    // As a login shell starts a job, whatever the tests were started with
    // (nohup, say).
    for (const int number : {SIGTTOU, SIGTTIN, SIGTSTP, SIGINT, SIGQUIT, SIGHUP, SIGTERM}) {
        std::signal(number, SIG_DFL);
    }
    close(reports);
    close(commands);
    execute(argv);
}

} // namespace

void execute(const std::vector<std::string>& argv) {
    std::vector<char*> args(argv.size() + 1, nullptr);
    std::transform(argv.begin(), argv.end(), args.begin(),
                   [](const std::string& arg) { return const_cast<char*>(arg.c_str()); });
    execvp(args[0], args.data());
    _exit(127);
}

void runJobShell(const std::vector<std::string>& argv, int reports, int commands,
                 bool inBackground) {
    for (const int number : {SIGTTOU, SIGTTIN, SIGTSTP, SIGINT, SIGQUIT}) {
        std::signal(number, SIG_IGN);
    }
    termios shellSettings;
    tcgetattr(STDIN_FILENO, &shellSettings);
    const pid_t game = fork();
    if (game == 0) {
        startJob(argv, reports, commands, inBackground);
    }
    setpgid(game, game);
    // The settings from before the fork: read now, they could already be the
    // game's, on a machine busy enough to run the game first.
    sendReport(reports, ReportKind::Started, game, 0, shellSettings);
    const auto resume = [&] {
        char command = 0;
        if (read(commands, &command, 1) != 1) {
            _exit(1);
        }
        if (command == 'f' || command == 'F') {
            tcsetattr(STDIN_FILENO, TCSADRAIN, &shellSettings);
            tcsetpgrp(STDIN_FILENO, game);
        }
        if (command != 'F') {
            kill(-game, SIGCONT);
        }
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
            termios stopped;
            tcgetattr(STDIN_FILENO, &stopped);
            sendReport(reports, ReportKind::Stopped, WSTOPSIG(status), 0, stopped);
            tcsetattr(STDIN_FILENO, TCSADRAIN, &shellSettings);
            resume();
            continue;
        }
        // The settings are read before queuedInput() changes them for a
        // moment.
        termios settings;
        tcgetattr(STDIN_FILENO, &settings);
        Report report = {};
        report.kind = ReportKind::Ended;
        report.value = status;
        report.spilled = queuedInput();
        report.terminal = settings;
        const ssize_t written = write(reports, &report, sizeof report);
        (void)written;
        _exit(0);
    }
}
