// The game on POSIX terminals only, not under Wine, whose console reads the
// terminal and sizes its window in its own way.
#include "play_fixture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <random>
#include <string>
#include <vector>

namespace {

using PosixTerminal = Play;

const std::string fullRedraw = "\x1b[?2026h\x1b[H";

bool showsAtTop(const TerminalSession& session, const std::string& text) {
    return screenLines(session.reader)[0].compare(0, text.size(), text) == 0;
}

TEST_F(PosixTerminal, ATooSmallTerminalHoldsTheGameUntilItGrowsAgain) {
    const std::string notice = "Terminal prea mic (28x11)";
    waitForTheStartingRest();
    type(session, arrowRight);
    ASSERT_NE(waitForFrame(session, framesSoFar(), [](const Frame& f) { return f.column >= 3; }),
              nullptr);
    resizeTerminal(session, {10, 27});
    ASSERT_TRUE(waitUntil(session, [&] { return showsAtTop(session, notice); }));
    // Held: the game waits for the terminal to grow, showing the notice and
    // nothing else.
    ASSERT_TRUE(waitUntilParked(session));
    EXPECT_TRUE(showsAtTop(session, notice));
    EXPECT_EQ(frameShown(session), nullptr);
    const Frame before = session.reader.frames.back();
    // A key typed blind, at the notice, steers nothing once the maze is back.
    type(session, arrowDown);
    ASSERT_TRUE(waitUntilParked(session));

    const size_t from = framesSoFar();
    resizeTerminal(session, {11, 28});
    const Frame* resumed = waitForFrame(session, from, [](const Frame&) { return true; });
    ASSERT_NE(resumed, nullptr);
    EXPECT_EQ(resumed->row, before.row) << "the player did not move while held";
    EXPECT_LE(resumed->column, before.column + 1);
    const Frame* after = parkedFrame();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->row, before.row) << "the key typed at the notice was dropped";
    expectTheArrowsSteer();
}

TEST_F(PosixTerminal, AResizeAtTheFinalPromptDrawsTheResultAgain) {
    Frame last;
    ASSERT_NO_FATAL_FAILURE(winToThePrompt(last));
    const size_t resizedAt = session.output.size();
    resizeTerminal(session, {30, 100});
    ASSERT_TRUE(waitUntil(session, [&] {
        return session.output.find(finalPrompt, session.output.find(fullRedraw, resizedAt)) !=
               std::string::npos;
    })) << "the frame, then the prompt, drawn whole";
    ASSERT_TRUE(waitUntilParked(session));
    EXPECT_EQ(screenLines(session.reader), screenWith(last, {30, 100}, finalPrompt));
    // Too small for them now: the frame and the prompt are cut to the window
    // together, never wrapped.
    const TerminalSize small = {6, 20};
    const size_t shrunkAt = session.output.size();
    resizeTerminal(session, small);
    ASSERT_TRUE(waitUntil(
        session, [&] { return session.output.find(fullRedraw, shrunkAt) != std::string::npos; }));
    ASSERT_TRUE(waitUntilParked(session));
    std::vector<std::string> cut = screenWith(last, {11, 28}, finalPrompt);
    cut.resize(small.rows);
    for (std::string& line : cut) {
        line.resize(small.columns);
    }
    EXPECT_EQ(screenLines(session.reader), cut);
    type(session, "x");
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    EXPECT_TRUE(WIFEXITED(session.status) && WEXITSTATUS(session.status) == 0);
}

// Ctrl-C is the user ending the program, status and all; but the game was
// won, and its last frame stays on the user's screen as after a key.
TEST_F(PosixTerminal, CtrlCAtTheFinalPromptKeepsTheWonFrame) {
    Frame last;
    ASSERT_NO_FATAL_FAILURE(winToThePrompt(last));
    type(session, "\x03");
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    EXPECT_TRUE(WIFSIGNALED(session.status) && WTERMSIG(session.status) == SIGINT)
        << "status " << session.status;
    EXPECT_FALSE(onAlternateScreen(session.reader));
    Frame kept;
    ASSERT_TRUE(frameOnScreen(session.reader, kept)) << "the won frame stays";
    EXPECT_EQ(kept.rows, last.rows);
    EXPECT_EQ(kept.score, 500);
    EXPECT_TRUE(cursorVisible(session));
    EXPECT_TRUE(sameSettings(session.before, session.latest));
}

// However small the window, the notice never wraps: a wrapped line would
// scroll its own beginning away.
TEST_F(PosixTerminal, TheNoticeIsCutToTheWindow) {
    struct Tiny {
        TerminalSize size;
        const char* shown;
    };
    const Tiny windows[] = {
        {{2, 20}, "Terminal prea mic (2"}, {{1, 1}, "T"}, {{8, 25}, "Terminal prea mic (28x11)"}};
    waitForTheStartingRest();
    for (const Tiny& tiny : windows) {
        SCOPED_TRACE(std::to_string(tiny.size.columns) + "x" + std::to_string(tiny.size.rows));
        resizeTerminal(session, tiny.size);
        ASSERT_TRUE(waitUntil(session, [&] { return showsAtTop(session, tiny.shown); }));
        ASSERT_TRUE(waitUntilParked(session));
        std::vector<std::string> expected(tiny.size.rows, std::string(tiny.size.columns, ' '));
        expected[0] = tiny.shown;
        EXPECT_EQ(screenLines(session.reader), expected);
    }
}

TEST_F(PosixTerminal, CtrlSDoesNotFreezeTheGame) {
    waitForTheStartingRest();
    type(session, "\x13"); // XOFF, which would stop the terminal's output
    type(session, arrowRight);
    ASSERT_NE(waitForFrame(session, framesSoFar(), [](const Frame& f) { return f.column == 26; }),
              nullptr);
}

TEST_F(PosixTerminal, FramesOverwriteInPlaceOnTheGamesOwnScreen) {
    waitForTheStartingRest();
    const std::string& out = session.output;
    const std::string first = firstUpdate(out);
    ASSERT_FALSE(first.empty());
    EXPECT_LT(out.find("\x1b[?1049h"), out.find(first)) << "drawn on the alternate screen";
    // The step left after it moves the cursor to the cells that changed and
    // writes them: no whole frame, no erase.
    const std::string second = firstUpdate(out, out.find(first) + first.size());
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.find("\x1b[H"), std::string::npos);
    EXPECT_EQ(second.find("\x1b[K"), std::string::npos);
    EXPECT_EQ(second.find("\x1b[J"), std::string::npos);
    EXPECT_EQ(second.find("Scor"), std::string::npos);
}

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

TEST_F(PosixTerminal, AFloodOfInputLeavesTheGameSteerable) {
    waitForTheStartingRest();
    const long peakBefore = peakMemoryKiB(session.game);
    ASSERT_TRUE(typeAll(session, hostileBytes(1 << 20)));
    ASSERT_TRUE(waitUntilParked(session, 60)) << "the game should take it all in and settle";
    EXPECT_EQ(session.state, JobState::Running);
    EXPECT_NE(frameShown(session), nullptr);
    EXPECT_LT(peakMemoryKiB(session.game) - peakBefore, 256) << "KiB more after the flood";
    expectTheArrowsSteer();
}

} // namespace
