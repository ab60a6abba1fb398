// The game with its input or output not a terminal.
#include "job_shell.h"
#include "screen_reader.h"
#include "terminal_session.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> game = gameCommand();

// Frames written to a pipe are plain lines, with no escape sequences: each
// is nine maze rows then the score line.
std::vector<Frame> plainFrames(const std::string& text) {
    std::vector<Frame> frames;
    std::vector<std::string> lines;
    std::istringstream split(text);
    for (std::string line; std::getline(split, line);) {
        lines.push_back(line);
        Frame frame;
        if (lines.size() > static_cast<size_t>(mazeRows) &&
            readFrame({lines.end() - mazeRows - 1, lines.end()}, frame)) {
            frames.push_back(frame);
        }
    }
    return frames;
}

// Each frame's text after the last, and nothing more: what a frame is
// where no terminal shows it.
std::string framesAsText(const std::vector<Frame>& frames) {
    std::string text;
    for (const Frame& frame : frames) {
        for (const std::string& row : frame.rows) {
            text += row + "\n";
        }
        text += "Scor: " + std::to_string(frame.score) + "\n";
    }
    return text;
}

struct PipedGame {
    pid_t pid = -1;
    int keys = -1;   // the game's standard input, or -1 for /dev/null
    int frames = -1; // the game's standard output
    int errors = -1; // and its standard error
    std::string output;
    std::string errorOutput;
    int status = -1;
};

// With `file`, the frames go there, and the pipe of frames ends at once.
void startPiped(PipedGame& piped, bool withKeys, const char* file = nullptr) {
    // Close-on-exec, so that the game holds no end but its own: the end of
    // its input comes when the test closes the keys.
    int in[2] = {-1, -1};
    int out[2];
    int err[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
    if (withKeys) {
        ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    }
    piped.pid = fork();
    if (piped.pid == 0) {
        // As on a terminal that shows colour: only the output, which is
        // none, keeps the frames plain.
        setenv("TERM", "xterm-256color", 1);
        unsetenv("NO_COLOR");
        const int input = withKeys ? in[0] : open("/dev/null", O_RDONLY);
        dup2(input, STDIN_FILENO);
        dup2(file != nullptr ? open(file, O_WRONLY | O_TRUNC | O_CLOEXEC) : out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        execute(game);
    }
    close(out[1]);
    close(err[1]);
    piped.frames = out[0];
    piped.errors = err[0];
    if (withKeys) {
        close(in[0]);
        piped.keys = in[1];
    }
}

// Reads what the game writes until `count` frames came, or, with no count,
// until it ends.
std::vector<Frame> readPipedFrames(PipedGame& piped, size_t count = 0) {
    char bytes[4096];
    std::vector<Frame> frames;
    while (count == 0 || frames.size() < count) {
        const ssize_t n = read(piped.frames, bytes, sizeof bytes);
        if (n <= 0) {
            break;
        }
        piped.output.append(bytes, static_cast<size_t>(n));
        frames = plainFrames(piped.output);
    }
    return frames;
}

// Waits for the game to end by itself, and reads what it said.
void waitForTheEnd(PipedGame& piped) {
    char bytes[4096];
    for (ssize_t n; (n = read(piped.errors, bytes, sizeof bytes)) > 0;) {
        piped.errorOutput.append(bytes, static_cast<size_t>(n));
    }
    waitpid(piped.pid, &piped.status, 0);
    piped.pid = -1;
}

void stopPiped(PipedGame& piped) {
    if (piped.pid > 0) {
        kill(piped.pid, SIGKILL);
        waitpid(piped.pid, nullptr, 0);
    }
    for (const int fd : {piped.frames, piped.errors, piped.keys}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

const std::string endedInput = "labirint: the input has ended and nothing can change\n";

// The parameter: into a file, or else a pipe.
class NotATerminalOutput : public ::testing::TestWithParam<bool> {};

TEST_P(NotATerminalOutput, IsPlainFramesAndNoInputMeansTheEnd) {
    char file[] = "/tmp/labirint_frames_XXXXXX";
    const int kept = mkstemp(file);
    ASSERT_GE(kept, 0);
    PipedGame piped;
    startPiped(piped, false, GetParam() ? file : nullptr);
    std::vector<Frame> frames = readPipedFrames(piped);
    waitForTheEnd(piped);
    if (GetParam()) {
        char bytes[4096];
        for (ssize_t n; (n = read(kept, bytes, sizeof bytes)) > 0;) {
            piped.output.append(bytes, static_cast<size_t>(n));
        }
        frames = plainFrames(piped.output);
    }
    close(kept);
    unlink(file);
    EXPECT_EQ(piped.output.find('\x1b'), std::string::npos);
    EXPECT_EQ(piped.output.find('\r'), std::string::npos);
    EXPECT_EQ(piped.output, framesAsText(frames)) << "the frames' text, and nothing else";
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().column, 2);
    EXPECT_EQ(frames.back().column, 1);
    // With no key to come, the player rests, and the game ends there.
    EXPECT_TRUE(WIFEXITED(piped.status) && WEXITSTATUS(piped.status) == 1)
        << "status " << piped.status;
    EXPECT_EQ(piped.errorOutput, endedInput);
    stopPiped(piped);
}

INSTANTIATE_TEST_SUITE_P(NotATerminal, NotATerminalOutput, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& tested) {
                             return tested.param ? "IntoAFile" : "IntoAPipe";
                         });

TEST(NotATerminal, KeysArriveThroughAPipeAndItsEndIsNoMoreKeys) {
    PipedGame piped;
    startPiped(piped, true);
    ASSERT_FALSE(readPipedFrames(piped, 1).empty());
    const ssize_t written = write(piped.keys, arrowRight, 3);
    ASSERT_EQ(written, 3);
    close(piped.keys);
    piped.keys = -1;
    // The player runs to the far wall; input has ended, so the game ends
    // there, with every frame written.
    const std::vector<Frame> frames = readPipedFrames(piped);
    waitForTheEnd(piped);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().row, 1);
    EXPECT_EQ(frames.back().column, 26);
    EXPECT_EQ(frames.back().score, 10);
    EXPECT_TRUE(WIFEXITED(piped.status) && WEXITSTATUS(piped.status) == 1)
        << "status " << piped.status;
    EXPECT_EQ(piped.errorOutput, endedInput);
    stopPiped(piped);
}

} // namespace
