// The real game, played in a pseudo-terminal.
#include "terminal_session.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> game = gameCommand();

class Play : public ::testing::Test {
  protected:
    void SetUp() override {
        startSession(session, game);
        ASSERT_GT(session.game, 0) << "the game did not start";
    }
    void TearDown() override {
        closeSession(session);
    }

    // After the first frames the player rests against the wall at (1, 1).
    void waitForTheStartingRest() {
        const Frame* rest = waitUntilStill(session);
        ASSERT_NE(rest, nullptr);
        ASSERT_EQ(rest->row, 1);
        ASSERT_EQ(rest->column, 1);
    }

    [[nodiscard]] size_t framesSoFar() const {
        return session.reader.frames.size();
    }

    TerminalSession session;
};

TEST_F(Play, FirstFrameIsTheMazeWithThePlayerAtTheStartAndNoScore) {
    ASSERT_TRUE(waitUntil(session, [&] { return framesSoFar() >= 1; }));
    const Frame& first = session.reader.frames.front();
    std::vector<std::string> expected = firstMaze();
    expected[1][1] = ' ';
    expected[1][2] = '@';
    EXPECT_EQ(first.rows, expected);
    EXPECT_EQ(first.score, 0);

    // The frame is exactly the ten lines, drawn from the top left corner,
    // each over the line before it. (The terminal turns each line end into
    // CR LF; under Wine there is one CR more, so carriage returns are left
    // out of the comparison, and so are the erasures of what a first frame
    // does not cover itself.)
    const std::string start = "\x1b[?2026h\x1b[H";
    const std::string end = "\x1b[?2026l";
    ASSERT_TRUE(waitUntil(session, [&] {
        const size_t first = session.output.find(start);
        return first != std::string::npos && session.output.find(end, first) != std::string::npos;
    }));
    const size_t from = session.output.find(start) + start.size();
    std::string between = session.output.substr(from, session.output.find(end, from) - from);
    between.erase(std::remove(between.begin(), between.end(), '\r'), between.end());
    for (const std::string erase : {"\x1b[K", "\x1b[J"}) {
        for (size_t at; (at = between.find(erase)) != std::string::npos;) {
            between.erase(at, erase.size());
        }
    }
    std::string lines;
    for (const std::string& row : expected) {
        lines += row + "\n";
    }
    lines += "Scor: 0\n";
    EXPECT_EQ(between, lines);
    EXPECT_EQ(session.output.find("\x1b[2J"), std::string::npos) << "no whole-screen erase";
}

TEST_F(Play, WithNoKeyThePlayerStepsLeftOnceAndStays) {
    waitForTheStartingRest();
    for (const Frame& frame : session.reader.frames) {
        EXPECT_EQ(frame.score, 0);
        EXPECT_EQ(frame.row, 1);
        EXPECT_GE(frame.column, 1);
    }
    const size_t from = framesSoFar();
    ASSERT_TRUE(waitUntil(session, [&] { return framesSoFar() >= from + 10; }))
        << "the game should go on drawing frames";
    EXPECT_EQ(session.reader.frames.back().column, 1);
}

TEST_F(Play, OneTapKeepsThePlayerRunningToTheWall) {
    waitForTheStartingRest();
    type(session, arrowRight);
    ASSERT_NE(waitForFrame(session, framesSoFar(), [](const Frame& f) { return f.column > 1; }),
              nullptr);
    const Frame* end = waitUntilStill(session, framesSoFar() - 1);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->row, 1);
    EXPECT_EQ(end->column, 26);
    EXPECT_EQ(end->score, 10);
}

TEST_F(Play, UpIsTakenBeforeLeftWhenBothArriveInOneFrame) {
    waitForTheStartingRest();
    type(session, arrowDown);
    ASSERT_NE(waitForFrame(session, framesSoFar(), [](const Frame& f) { return f.row == 4; }),
              nullptr);
    const Frame* corner = waitUntilStill(session, framesSoFar() - 1);
    ASSERT_NE(corner, nullptr);
    ASSERT_EQ(corner->row, 4);
    ASSERT_EQ(corner->column, 1);

    // Up first moves the player to (3, 1); Left, kept for the next frame,
    // then points into the wall and stops it there. Taking Left first would
    // bump the wall and then run up to row 1.
    const size_t from = framesSoFar();
    type(session, std::string(arrowUp) + arrowLeft);
    ASSERT_NE(waitForFrame(session, from, [](const Frame& f) { return f.row != 4; }), nullptr);
    const Frame* end = waitUntilStill(session, framesSoFar() - 1);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->row, 3);
    EXPECT_EQ(end->column, 1);
}

TEST_F(Play, ATapIntoAWallStopsTheRunForGood) {
    waitForTheStartingRest();
    // The player runs right along row 1, under the top wall; Up stops it
    // wherever it is. If the machine was too slow and the player already
    // reached the far wall, run back and try again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        type(session, arrowRight);
        ASSERT_NE(
            waitForFrame(session, framesSoFar(), [](const Frame& f) { return f.column >= 3; }),
            nullptr);
        type(session, arrowUp);
        const Frame* end = waitUntilStill(session, framesSoFar(), 10);
        ASSERT_NE(end, nullptr);
        ASSERT_EQ(end->row, 1);
        if (end->column < 26) {
            return;
        }
        type(session, arrowLeft);
        ASSERT_NE(
            waitForFrame(session, framesSoFar(), [](const Frame& f) { return f.column == 1; }),
            nullptr);
    }
    FAIL() << "the player never stopped before the far wall";
}

TEST_F(Play, AWholeGameIsWonThenAKeyEndsItWithStatusZero) {
    ASSERT_TRUE(playToWin(session));
    const std::string prompt = "Apasa orice tasta";
    ASSERT_TRUE(
        waitUntil(session, [&] { return session.output.find(prompt) != std::string::npos; }));

    // The winning frame is drawn whole before the prompt, and it is the last.
    const Frame last = session.reader.frames.back();
    EXPECT_EQ(last.score, 500);
    EXPECT_EQ(session.reader.frames[session.reader.frames.size() - 2].score, 490);
    for (const std::string& row : last.rows) {
        EXPECT_EQ(row.find('.'), std::string::npos) << row;
    }
    EXPECT_LT(session.output.rfind("Scor: 500"), session.output.find(prompt));

    type(session, "x");
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    ASSERT_TRUE(WIFEXITED(session.status));
    EXPECT_EQ(WEXITSTATUS(session.status), 0);
    // Back on the user's screen, the winning frame is printed once more, to
    // stay there.
    const size_t left = session.output.rfind("\x1b[?1049l");
    ASSERT_NE(left, std::string::npos) << "the game should leave its own screen";
    FrameReader kept;
    readFrames(kept, session.output.substr(left));
    ASSERT_EQ(kept.frames.size(), 1U);
    EXPECT_EQ(kept.frames[0].rows, last.rows);
    EXPECT_EQ(kept.frames[0].score, 500);
    EXPECT_TRUE(sameSettings(session.before, session.latest))
        << describeSettings(session.before) << " became " << describeSettings(session.latest);
    EXPECT_TRUE(cursorVisible(session.output));
    EXPECT_EQ(session.spilledBytes, 0);
}

TEST_F(Play, KeysTypedDuringTheGameNeitherEchoNorReachTheShell) {
    waitForTheStartingRest();
    type(session, "hello");
    type(session, arrowDown);
    ASSERT_NE(waitForFrame(session, framesSoFar(), [](const Frame& f) { return f.row == 4; }),
              nullptr);
    EXPECT_EQ(session.output.find("hello"), std::string::npos);
    type(session, "more keys");
    type(session, "\x03");
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    EXPECT_EQ(session.spilledBytes, 0);
}

TEST_F(Play, CtrlZGivesTheTerminalBackAndFgTakesItAgain) {
    waitForTheStartingRest();
    type(session, "\x1a");
    ASSERT_TRUE(waitForJobState(session, JobState::Stopped));
    EXPECT_EQ(session.status, SIGTSTP);
    EXPECT_TRUE(sameSettings(session.before, session.latest))
        << describeSettings(session.before) << " became " << describeSettings(session.latest);
    EXPECT_TRUE(cursorVisible(session.output));
    EXPECT_TRUE(backOnUserScreen(session.output));

    resumeJob(session);
    const size_t from = framesSoFar();
    ASSERT_TRUE(waitUntil(session, [&] { return framesSoFar() >= from + 2; }));
    EXPECT_FALSE(cursorVisible(session.output));
    type(session, arrowRight);
    const Frame* end = waitForFrame(session, from, [](const Frame& f) { return f.column == 26; });
    ASSERT_NE(end, nullptr) << "the arrow keys should work again after fg";

    // The game goes on to a win, and leaves the terminal as it was.
    ASSERT_TRUE(playToWin(session));
    ASSERT_TRUE(
        waitUntil(session, [&] { return session.output.find("Apasa") != std::string::npos; }));
    type(session, "x");
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    EXPECT_TRUE(WIFEXITED(session.status) && WEXITSTATUS(session.status) == 0);
    EXPECT_TRUE(sameSettings(session.before, session.latest));
    EXPECT_TRUE(cursorVisible(session.output));
}

// ---- Every way out gives the terminal back ----------------------------------

// Ctrl-C ends the game on every platform: on POSIX it dies of SIGINT; the
// Windows build, played under Wine, exits with the low byte of Windows'
// STATUS_CONTROL_C_EXIT.
bool endedByCtrlC(int status) {
    constexpr int windowsControlCExit = 0xC000013A & 0xff;
    return (WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) ||
           (WIFEXITED(status) && WEXITSTATUS(status) == windowsControlCExit);
}

TEST_F(Play, CtrlCEndsTheGameAndGivesTheTerminalBack) {
    waitForTheStartingRest();
    type(session, arrowDown);
    type(session, "\x03");
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    EXPECT_TRUE(endedByCtrlC(session.status)) << "status " << session.status;
    EXPECT_TRUE(sameSettings(session.before, session.latest))
        << describeSettings(session.before) << " became " << describeSettings(session.latest);
    EXPECT_TRUE(cursorVisible(session.output));
    EXPECT_TRUE(backOnUserScreen(session.output));
    EXPECT_EQ(session.spilledBytes, 0);
}

struct WayOut {
    const char* name;
    const char* keys; // typed, or
    int signal;       // sent from outside
    int expectedSignal;
};

void PrintTo(const WayOut& w, std::ostream* os) {
    *os << w.name;
}

class Leaving : public Play, public ::testing::WithParamInterface<WayOut> {};

TEST_P(Leaving, RestoresTheTerminalAndDiesOfTheSignal) {
    const WayOut& way = GetParam();
    waitForTheStartingRest();
    // Keys typed during the game must not spill into the shell. Wait until
    // the game has seen this one: bytes still on their way through the
    // terminal when the game ends would reach the shell with any program.
    type(session, arrowDown);
    ASSERT_NE(waitForFrame(session, framesSoFar(), [](const Frame& f) { return f.row > 1; }),
              nullptr);
    if (way.keys != nullptr) {
        type(session, way.keys);
    } else {
        kill(session.game, way.signal);
    }
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    ASSERT_TRUE(WIFSIGNALED(session.status)) << "status " << session.status;
    EXPECT_EQ(WTERMSIG(session.status), way.expectedSignal);
    EXPECT_TRUE(sameSettings(session.before, session.latest))
        << describeSettings(session.before) << " became " << describeSettings(session.latest);
    EXPECT_TRUE(cursorVisible(session.output));
    EXPECT_TRUE(backOnUserScreen(session.output));
    EXPECT_EQ(session.spilledBytes, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, Leaving,
                         ::testing::Values(WayOut{"CtrlC", "\x03", 0, SIGINT},
                                           WayOut{"CtrlBackslash", "\x1c", 0, SIGQUIT},
                                           WayOut{"Term", nullptr, SIGTERM, SIGTERM},
                                           WayOut{"Hangup", nullptr, SIGHUP, SIGHUP},
                                           WayOut{"Quit", nullptr, SIGQUIT, SIGQUIT},
                                           WayOut{"Segfault", nullptr, SIGSEGV, SIGSEGV},
                                           WayOut{"Abort", nullptr, SIGABRT, SIGABRT}),
                         [](const ::testing::TestParamInfo<WayOut>& info) {
                             return std::string(info.param.name);
                         });

TEST(BrokenPipe, AClosedOutputEndsTheGameWithAMessageAndTheTerminalBack) {
    // labirint | head -n 3: the game's frames go into a pipe whose reader
    // leaves after three lines; the keys still come from the terminal.
    TerminalSession session;
    startSession(session, {"/bin/bash", "-c",
                           R"("$0" | head -n 3 >/dev/null; exit "${PIPESTATUS[0]}")", game[0]});
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    EXPECT_TRUE(WIFEXITED(session.status) && WEXITSTATUS(session.status) == 1)
        << "status " << session.status;
    EXPECT_NE(session.output.find("labirint: "), std::string::npos)
        << "a one-line message on standard error";
    EXPECT_TRUE(sameSettings(session.before, session.latest))
        << describeSettings(session.before) << " became " << describeSettings(session.latest);
    closeSession(session);
}

// ---- Hostile input -------------------------------------------------------------

// About a mebibyte of what a confused terminal or a cat of a binary file
// might send: random bytes, NULs, UTF-8, and fragments of escape sequences.
// The bytes that make the terminal itself act (signals, flow control) are
// left out: they are the terminal's, not the game's.
std::string hostileBytes(size_t size) {
    const std::string fragments[] = {
        "\x1b",
        "\x1b[",
        "\x1bO",
        "\x1b[1;",
        "\x1b[?",
        "\x1b[1;5",
        std::string(1, '\0'),
        "\xc3",
        "\xa9",
        "\xe2\x82\xac",
        "\x9b",
        "\x1b]",
        "\x1b[<0;1;1M",
        "\x1b[200~",
        "\x1bP",
        "\x07",
        "\x1b[99999999999999999999999999999999999999;",
    };
    std::mt19937 random(1);
    std::string bytes;
    while (bytes.size() < size) {
        if (random() % 3 == 0) {
            bytes += fragments[random() % (sizeof fragments / sizeof fragments[0])];
        } else {
            const auto byte = static_cast<unsigned char>(random());
            if (byte != 0x03 && byte != 0x1a && byte != 0x1c && byte != 0x11 && byte != 0x13) {
                bytes.push_back(static_cast<char>(byte));
            }
        }
    }
    return bytes;
}

// Played on POSIX terminals only, not under Wine, whose console reads the
// terminal in its own way.
using PosixTerminal = Play;

TEST_F(PosixTerminal, ATooSmallTerminalHoldsTheGameUntilItGrowsAgain) {
    const std::string notice = "Terminal prea mic";
    waitForTheStartingRest();
    type(session, arrowRight);
    ASSERT_NE(waitForFrame(session, framesSoFar(), [](const Frame& f) { return f.column >= 3; }),
              nullptr);
    resizeTerminal(session, {10, 27});
    ASSERT_TRUE(
        waitUntil(session, [&] { return session.output.find(notice) != std::string::npos; }));
    const Frame before = session.reader.frames.back();
    const auto notices = [&] {
        int count = 0;
        for (size_t at = 0; (at = session.output.find(notice, at)) != std::string::npos; ++at) {
            ++count;
        }
        return count;
    };
    ASSERT_TRUE(waitUntil(session, [&] { return notices() >= 10; }))
        << "the notice should stay while the terminal is small";
    EXPECT_EQ(session.reader.frames.back().column, before.column) << "no frame while held";

    resizeTerminal(session, {11, 28});
    const Frame* resumed = waitForFrame(session, framesSoFar(), [](const Frame&) { return true; });
    ASSERT_NE(resumed, nullptr);
    EXPECT_LE(resumed->column, before.column + 1) << "the player did not move while held";
    ASSERT_TRUE(playToWin(session));
}

TEST_F(PosixTerminal, AResizeAtTheFinalPromptDrawsTheResultAgain) {
    ASSERT_TRUE(playToWin(session));
    const std::string prompt = "Apasa orice tasta";
    ASSERT_TRUE(
        waitUntil(session, [&] { return session.output.find(prompt) != std::string::npos; }));
    const size_t shownAt = session.output.find(prompt);
    resizeTerminal(session, {30, 100});
    ASSERT_TRUE(waitUntil(
        session, [&] { return session.output.find(prompt, shownAt + 1) != std::string::npos; }));
    const std::string redrawn = session.output.substr(shownAt + prompt.size());
    EXPECT_NE(redrawn.find("Scor: 500"), std::string::npos) << "the frame, then the prompt";
    type(session, "x");
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    EXPECT_TRUE(WIFEXITED(session.status) && WEXITSTATUS(session.status) == 0);
}

TEST_F(PosixTerminal, CtrlSDoesNotFreezeTheGame) {
    waitForTheStartingRest();
    type(session, "\x13"); // XOFF, which would stop the terminal's output
    type(session, arrowRight);
    ASSERT_NE(waitForFrame(session, framesSoFar(), [](const Frame& f) { return f.column == 26; }),
              nullptr);
}

TEST_F(PosixTerminal, FramesOverwriteInPlaceOnTheGamesOwnScreen) {
    ASSERT_TRUE(waitUntil(session, [&] { return framesSoFar() >= 3; }));
    const std::string& out = session.output;
    const std::string start = "\x1b[?2026h\x1b[H";
    const std::string end = "\x1b[?2026l";
    const size_t first = out.find(start);
    ASSERT_NE(first, std::string::npos);
    EXPECT_LT(out.find("\x1b[?1049h"), first) << "drawn on the alternate screen";
    // A frame over one of the same shape erases nothing; it is written in one
    // piece between the synchronized-output marks.
    const size_t second = out.find(start, first + 1);
    ASSERT_NE(second, std::string::npos);
    const std::string frame = out.substr(second, out.find(end, second) + end.size() - second);
    EXPECT_NE(frame.find("Scor: 0"), std::string::npos);
    EXPECT_EQ(frame.find("\x1b[K"), std::string::npos);
    EXPECT_EQ(frame.find("\x1b[J"), std::string::npos);
    EXPECT_LE(frame.size(), 320U) << "bytes in one frame";
}

TEST_F(PosixTerminal, AFloodOfInputLeavesTheGameSteerable) {
    waitForTheStartingRest();
    const long peakBefore = peakMemoryKiB(session.game);
    ASSERT_TRUE(typeAll(session, hostileBytes(1 << 20)));
    const size_t from = framesSoFar();
    ASSERT_TRUE(waitUntil(session, [&] { return framesSoFar() >= from + 3; }))
        << "the game should go on drawing frames";
    EXPECT_EQ(session.state, JobState::Running);
    EXPECT_LT(peakMemoryKiB(session.game) - peakBefore, 256) << "KiB more after the flood";
    ASSERT_TRUE(playToWin(session)) << "the arrow keys should still steer";
}

// ---- Input and output that are not a terminal ------------------------------

struct PipedGame {
    pid_t pid = -1;
    int keys = -1;   // the game's standard input, or -1 for /dev/null
    int frames = -1; // the game's standard output
    std::string output;
    FrameReader reader;
};

void startPiped(PipedGame& piped, bool withKeys) {
    int in[2] = {-1, -1};
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    if (withKeys) {
        ASSERT_EQ(pipe(in), 0);
    }
    piped.pid = fork();
    if (piped.pid == 0) {
        const int input = withKeys ? in[0] : open("/dev/null", O_RDONLY);
        dup2(input, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        execute(game);
    }
    close(out[1]);
    piped.frames = out[0];
    if (withKeys) {
        close(in[0]);
        piped.keys = in[1];
    }
}

bool readPipedFrames(PipedGame& piped, size_t count) {
    char bytes[4096];
    while (piped.reader.frames.size() < count) {
        const ssize_t n = read(piped.frames, bytes, sizeof bytes);
        if (n <= 0) {
            return false;
        }
        piped.output.append(bytes, static_cast<size_t>(n));
        readFrames(piped.reader, piped.output);
    }
    return true;
}

void stopPiped(PipedGame& piped) {
    kill(piped.pid, SIGKILL);
    waitpid(piped.pid, nullptr, 0);
    close(piped.frames);
    if (piped.keys >= 0) {
        close(piped.keys);
    }
}

TEST(NotATerminal, OutputIsPlainFramesAndNoInputMeansNoKeys) {
    PipedGame piped;
    startPiped(piped, false);
    ASSERT_TRUE(readPipedFrames(piped, 10));
    EXPECT_EQ(piped.output.find('\x1b'), std::string::npos);
    EXPECT_EQ(piped.output.find('\r'), std::string::npos);
    EXPECT_EQ(piped.output.substr(0, 29), "############################\n");
    EXPECT_EQ(piped.reader.frames.front().column, 2);
    EXPECT_EQ(piped.reader.frames.back().column, 1);
    stopPiped(piped);
}

TEST(NotATerminal, KeysArriveThroughAPipeAndItsEndIsNoMoreKeys) {
    PipedGame piped;
    startPiped(piped, true);
    ASSERT_TRUE(readPipedFrames(piped, 1));
    const ssize_t written = write(piped.keys, arrowRight, 3);
    ASSERT_EQ(written, 3);
    close(piped.keys);
    piped.keys = -1;
    size_t count = piped.reader.frames.size();
    while (piped.reader.frames.back().column != 26) {
        ASSERT_TRUE(readPipedFrames(piped, ++count));
        ASSERT_LT(count, 200U) << "the player should reach the far wall";
    }
    // Input has ended; the game goes on drawing frames as if no key were pressed.
    ASSERT_TRUE(readPipedFrames(piped, count + 5));
    EXPECT_EQ(piped.reader.frames.back().column, 26);
    stopPiped(piped);
}

// ---- The command line ------------------------------------------------------------

struct Finished {
    int status;
    std::string output;
};

Finished runWithArguments(const std::string& arguments) {
    // Standard error goes to the pipe first, so that the arguments may send
    // standard output elsewhere.
    const std::string command = "'" + game[0] + "' 2>&1 " + arguments + " </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    Finished run = {-1, ""};
    if (pipe == nullptr) {
        return run;
    }
    char bytes[4096];
    for (size_t n; (n = std::fread(bytes, 1, sizeof bytes, pipe)) > 0;) {
        run.output.append(bytes, n);
    }
    run.status = pclose(pipe);
    return run;
}

struct CommandLineCase {
    const char* name;
    const char* arguments;
    int exitStatus;
    const char* firstLine;
};

void PrintTo(const CommandLineCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, AnswersAndExits) {
    const CommandLineCase& c = GetParam();
    const Finished run = runWithArguments(c.arguments);
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), c.exitStatus);
    EXPECT_EQ(run.output.substr(0, run.output.find('\n')), c.firstLine);
    EXPECT_EQ(run.output.find("Scor"), std::string::npos) << "no game is played";
}

INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    ::testing::Values(
        CommandLineCase{"Help", "--help", 0, "Usage: labirint [--help | --version]"},
        CommandLineCase{"Version", "--version", 0, "labirint 1.0.0"},
        CommandLineCase{"UnknownOption", "--fast", 2, "labirint: unknown argument '--fast'"},
        CommandLineCase{"ExtraArgument", "--help me", 2, "labirint: unknown argument '--help'"},
        CommandLineCase{"PlainWord", "play", 2, "labirint: unknown argument 'play'"},
        CommandLineCase{"HelpToAFullDisk", "--help >/dev/full", 1,
                        "labirint: cannot write the answer: No space left on device"},
        CommandLineCase{"VersionToAFullDisk", "--version >/dev/full", 1,
                        "labirint: cannot write the answer: No space left on device"}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) {
        return std::string(info.param.name);
    });

} // namespace
