// The real game, played in a pseudo-terminal: how the player moves.
#include "play_fixture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>
#include <vector>

namespace {

TEST_F(Play, FirstFrameIsTheMazeWithThePlayerAtTheStartAndNoScore) {
    ASSERT_TRUE(waitUntil(session, [&] { return framesSoFar() >= 1; }));
    const Frame& first = session.reader.frames.front();
    std::vector<std::string> expected = firstMaze();
    expected[1][1] = ' ';
    expected[1][2] = '@';
    EXPECT_EQ(first.rows, expected);
    EXPECT_EQ(first.score, 0);

    // The first update draws the whole frame from the top left corner over
    // whatever the screen held, without a whole-screen erase, which would
    // flicker and push the screen into many terminals' scrollback. The
    // Windows build draws through the console API: under Wine, the bytes
    // are Wine's.
    if (gameCommand().front() == "wine") {
        return;
    }
    ASSERT_TRUE(waitUntil(session, [&] { return !firstUpdate(session.output).empty(); }));
    const std::string update = firstUpdate(session.output);
    EXPECT_EQ(update.find("\x1b[?2026h\x1b[H"), 0U);
    EXPECT_EQ(update.find("\x1b[2J"), std::string::npos) << "no whole-screen erase";
    EXPECT_EQ(overAFullScreen(update, {}), screenWith(first, {}));
}

TEST_F(Play, WithNoKeyThePlayerStepsLeftOnceAndStays) {
    waitForTheStartingRest();
    for (const Frame& frame : session.reader.frames) {
        EXPECT_EQ(frame.score, 0);
        EXPECT_EQ(frame.row, 1);
        EXPECT_GE(frame.column, 1);
        EXPECT_LE(frame.column, 2);
    }
    EXPECT_EQ(session.reader.frames.back().column, 1);
}

TEST_F(Play, OneTapKeepsThePlayerRunningToTheWall) {
    waitForTheStartingRest();
    type(session, arrowRight);
    ASSERT_NE(waitForFrame(session, framesSoFar(), [](const Frame& f) { return f.column > 1; }),
              nullptr);
    const Frame* end = parkedFrame();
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
    const Frame* corner = parkedFrame();
    ASSERT_NE(corner, nullptr);
    ASSERT_EQ(corner->row, 4);
    ASSERT_EQ(corner->column, 1);

    // Up first moves the player to (3, 1); Left, kept for the next frame,
    // then points into the wall and stops it there. Taking Left first would
    // bump the wall and then run up to row 1.
    const size_t from = framesSoFar();
    type(session, std::string(arrowUp) + arrowLeft);
    ASSERT_NE(waitForFrame(session, from, [](const Frame& f) { return f.row != 4; }), nullptr);
    const Frame* end = parkedFrame();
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
        const Frame* end = parkedFrame();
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
    Frame last;
    ASSERT_NO_FATAL_FAILURE(winToThePrompt(last));
    // The winning frame is the last, with the prompt on the line under it.
    EXPECT_EQ(last.score, 500);
    EXPECT_EQ(session.reader.frames[session.reader.frames.size() - 2].score, 490);
    for (const std::string& row : last.rows) {
        EXPECT_EQ(row.find('.'), std::string::npos) << row;
    }
    EXPECT_EQ(screenLines(session.reader), screenWith(last, {}, finalPrompt));

    type(session, "x");
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    ASSERT_TRUE(WIFEXITED(session.status));
    EXPECT_EQ(WEXITSTATUS(session.status), 0);
    // Back on the user's screen, the winning frame is printed once more, to
    // stay there.
    EXPECT_FALSE(onAlternateScreen(session.reader)) << "the game should leave its own screen";
    Frame kept;
    ASSERT_TRUE(frameOnScreen(session.reader, kept));
    EXPECT_EQ(kept.rows, last.rows);
    EXPECT_EQ(kept.score, 500);
    EXPECT_TRUE(sameSettings(session.before, session.latest))
        << describeSettings(session.before) << " became " << describeSettings(session.latest);
    EXPECT_TRUE(cursorVisible(session));
    EXPECT_EQ(session.spilledBytes, 0);
}

TEST_F(Play, KeysTypedDuringTheGameNeitherEchoNorReachTheShell) {
    waitForTheStartingRest();
    // Letters none of which steers: h j k l and w a s d would.
    type(session, "nope!");
    type(session, arrowDown);
    ASSERT_NE(waitForFrame(session, framesSoFar(), [](const Frame& f) { return f.row == 4; }),
              nullptr);
    EXPECT_EQ(session.output.find("nope!"), std::string::npos);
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
    EXPECT_TRUE(cursorVisible(session));
    EXPECT_TRUE(backOnUserScreen(session));

    resumeJob(session);
    const size_t from = framesSoFar();
    const Frame* back = waitForFrame(session, from, [](const Frame&) { return true; });
    ASSERT_NE(back, nullptr) << "the game should draw its frame again";
    EXPECT_EQ(back->column, 1);
    EXPECT_FALSE(cursorVisible(session));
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
    EXPECT_TRUE(cursorVisible(session));
}

} // namespace
