// A fresh game in a terminal of its own for each test, and what several
// test files look for in it.
#pragma once

#include "terminal_session.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

const std::string finalPrompt = "Apasa orice tasta...";

// Ctrl-C ends the game by SIGINT and gives the terminal back: the user's
// settings, and the user's own screen.
inline void expectCtrlCGivesTheTerminalBack(TerminalSession& session) {
    type(session, "\x03");
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    EXPECT_TRUE(WIFSIGNALED(session.status) && WTERMSIG(session.status) == SIGINT)
        << "status " << session.status;
    EXPECT_TRUE(sameSettings(session.before, session.latest))
        << describeSettings(session.before) << " became " << describeSettings(session.latest);
    EXPECT_TRUE(backOnUserScreen(session));
}

// Writes to the game's terminal as another program would, not through the
// game: a message, or what a crashed program leaves.
inline void writeAsAnotherProgram(const TerminalSession& session, const std::string& bytes) {
    const int other = open(ptsname(session.terminal), O_WRONLY | O_NOCTTY);
    ASSERT_GE(other, 0);
    EXPECT_EQ(write(other, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(other);
}

class Play : public ::testing::Test {
  protected:
    void SetUp() override {
        startSession(session, gameCommand());
        ASSERT_GT(session.game, 0) << "the game did not start";
    }
    void TearDown() override {
        closeSession(session);
    }

    // Parked, the frame it shows, or nullptr.
    const Frame* parkedFrame() {
        return waitUntilParked(session) ? frameShown(session) : nullptr;
    }

    // After the first frames the player rests against the wall at (1, 1).
    void waitForTheStartingRest() {
        const Frame* rest = parkedFrame();
        ASSERT_NE(rest, nullptr);
        ASSERT_EQ(rest->row, 1);
        ASSERT_EQ(rest->column, 1);
    }

    // Wins the game and waits at the final prompt, which shows on the line
    // under the winning frame; `won` is that frame.
    void winToThePrompt(Frame& won) {
        ASSERT_TRUE(playToWin(session));
        ASSERT_TRUE(waitUntil(session, [&] {
            const std::string line = screenLines(session.reader)[mazeRows + 1];
            return line.compare(0, finalPrompt.size(), finalPrompt) == 0;
        }));
        ASSERT_TRUE(waitUntilParked(session));
        won = session.reader.frames.back();
    }

    // From where the player stands still, an arrow toward an open cell
    // moves it there: the keys still steer.
    void expectTheArrowsSteer() {
        const Frame* parked = parkedFrame();
        ASSERT_NE(parked, nullptr);
        const Frame still = *parked; // the frames move as more arrive
        const struct {
            const char* arrow;
            int down;
            int right;
        } ways[] = {{arrowUp, -1, 0}, {arrowDown, 1, 0}, {arrowLeft, 0, -1}, {arrowRight, 0, 1}};
        for (const auto& way : ways) {
            const int row = still.row + way.down;
            const int column = still.column + way.right;
            if (still.rows[row][column] == '#') {
                continue;
            }
            const size_t from = framesSoFar();
            type(session, way.arrow);
            ASSERT_NE(
                waitForFrame(session, from,
                             [&](const Frame& f) { return f.row == row && f.column == column; }),
                nullptr)
                << "the arrow keys should still steer";
            return;
        }
        FAIL() << "no open cell beside the player";
    }

    [[nodiscard]] size_t framesSoFar() const {
        return session.reader.frames.size();
    }

    TerminalSession session;
};

// The first whole update (between the synchronized-output marks) in
// `output` from `from` on, or "" when there is none yet.
inline std::string firstUpdate(const std::string& output, size_t from = 0) {
    const std::string end = "\x1b[?2026l";
    const size_t begin = output.find("\x1b[?2026h", from);
    const size_t ends = begin == std::string::npos ? begin : output.find(end, begin);
    return ends == std::string::npos ? "" : output.substr(begin, ends + end.size() - begin);
}

// What `update` alone leaves on a terminal of `size` whose every cell held
// a glyph before: a whole frame leaves itself and blanks, whatever was there.
inline std::vector<std::string> overAFullScreen(const std::string& update, TerminalSize size) {
    ScreenReader screen;
    openScreen(screen, size);
    std::string full;
    for (int row = 0; row < size.rows; ++row) {
        full += "\x1b[" + std::to_string(row + 1) + "H" + std::string(size.columns, 'x');
    }
    feedScreen(screen, full + update);
    return screenLines(screen);
}

// The lines a terminal of `size` shows with `frame` on it and nothing else.
inline std::vector<std::string> screenWith(const Frame& frame, TerminalSize size,
                                           const std::string& under = "") {
    std::vector<std::string> lines(size.rows, std::string(size.columns, ' '));
    for (int row = 0; row < mazeRows; ++row) {
        lines[row].replace(0, frame.rows[row].size(), frame.rows[row]);
    }
    const std::string score = "Scor: " + std::to_string(frame.score);
    lines[mazeRows].replace(0, score.size(), score);
    lines[mazeRows + 1].replace(0, under.size(), under);
    return lines;
}
