// A terminal that confirmed it reports key releases, then forgets its
// keyboard modes, as kitty's own reset does: from then on it sends presses
// alone, and an arrow the game took as held must not stay held for good.
#include "play_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

constexpr size_t npos = std::string::npos;
const std::string push = "\x1b[>2u";
const std::string setReleases = "\x1b[=2;1u\x1b[?u";

// A terminal that has confirmed it reports releases, with the player
// resting at (1, 1).
class ReleasesReported : public ::testing::Test {
  protected:
    void SetUp() override {
        startSession(session, gameCommand());
        ASSERT_GT(session.game, 0) << "the game did not start";
        ASSERT_TRUE(
            waitUntil(session, [&] { return session.output.find("\x1b[?u\x1b[c") != npos; }));
        type(session, "\x1b[?0u\x1b[?62;22c");
        ASSERT_TRUE(
            waitUntil(session, [&] { return session.output.find(push + "\x1b[?u") != npos; }));
        type(session, "\x1b[?2u");
        stillAt(1, 1);
    }
    void TearDown() override {
        closeSession(session);
    }

    // Right pressed while Up is taken as held: the game asks for the flags.
    void pressRightAndWaitForTheQuestion() {
        const size_t from = session.output.size();
        type(session, arrowRight);
        ASSERT_TRUE(
            waitUntil(session, [&] { return session.output.find("\x1b[?u", from) != npos; }));
    }

    void stillAt(int row, int column) {
        ASSERT_TRUE(waitUntilParked(session));
        const Frame* still = frameShown(session);
        ASSERT_NE(still, nullptr);
        EXPECT_EQ(still->row, row);
        EXPECT_EQ(still->column, column);
    }

    [[nodiscard]] size_t count(const std::string& what) const {
        size_t n = 0;
        for (size_t at = 0; (at = session.output.find(what, at)) != npos; ++at) {
            ++n;
        }
        return n;
    }

    TerminalSession session;
};

class LostReleases : public ReleasesReported {
  protected:
    void SetUp() override {
        ReleasesReported::SetUp();
        // Releases reported: down to the wall, then the reset.
        type(session, arrowDown + released(arrowDown));
        stillAt(4, 1);
        // Up, its release never reported: the game takes it as held.
        type(session, arrowUp);
        stillAt(1, 1);
    }
};

// The redraw asks for releases again, without a second entry on the
// terminal's stack, and forgets the arrow taken as held.
TEST_F(LostReleases, AfterCtrlLTheArrowsSteerAgain) {
    const size_t from = session.output.size();
    type(session, "\x0c");
    ASSERT_TRUE(waitUntil(session, [&] { return session.output.find(setReleases, from) != npos; }));
    type(session, "\x1b[?2u"); // it took the flags again
    type(session, arrowRight + released(arrowRight));
    stillAt(1, 26);
    type(session, arrowDown + released(arrowDown));
    stillAt(4, 26);
    EXPECT_EQ(count(push), 1U);
}

// Without a redraw: a second press of the arrow taken as held, with no
// release between, shows the releases have stopped. Until the terminal
// confirms them again, arrows are taps.
TEST_F(LostReleases, APressOfAnArrowTakenAsHeldMakesArrowsTaps) {
    type(session, arrowUp);
    ASSERT_TRUE(waitUntil(session, [&] { return count(setReleases) == 1; }));
    type(session, arrowRight);
    stillAt(1, 26);
    type(session, arrowDown);
    stillAt(4, 26);
    // Confirmed: held arrows count again, the first polled winning.
    type(session, "\x1b[?2u");
    type(session, arrowUp);
    stillAt(1, 26);
    type(session, arrowLeft + released(arrowLeft));
    stillAt(1, 26);
    type(session, released(arrowUp));
    stillAt(1, 1);
    EXPECT_EQ(count(push), 1U);
}

// Another arrow pressed while Up is taken as held: the game asks whether
// releases still come. A terminal that forgot says flags 0, and the press
// counts as a tap; one that still reports them says 2, and Up holds on.
TEST_F(LostReleases, APressOfAnotherArrowAsksAndATerminalThatForgotGetsATap) {
    ASSERT_NO_FATAL_FAILURE(pressRightAndWaitForTheQuestion());
    type(session, "\x1b[?0u");
    stillAt(1, 26);
    type(session, arrowDown);
    stillAt(4, 26);
}

TEST_F(LostReleases, APressOfAnotherArrowAsksAndHeldArrowsStayHeldWhereReleasesCome) {
    ASSERT_NO_FATAL_FAILURE(pressRightAndWaitForTheQuestion());
    type(session, "\x1b[?2u");
    stillAt(1, 1);
    type(session, released(arrowUp));
    stillAt(1, 26);
    EXPECT_EQ(count(push), 1U);
}

// A reset while no key is touched (another program's, or kitty's own)
// blanks the screen and stops the releases. The first arrow pressed after
// a pause of the keys asks whether they still come: flags 0 bring the whole
// maze back at once, and the press counts as the tap it was.
using AReset = ReleasesReported;

TEST_F(AReset, TheFirstArrowAfterAPauseOfTheKeysBringsTheWholeMazeBack) {
    type(session, arrowDown + released(arrowDown));
    stillAt(4, 1);
    const Frame resting = session.reader.frames.back();
    writeAsAnotherProgram(session, "\x1b[?1047l\x1b"
                                   "c");
    // Longer than the game's pause of the keys, from the moment it took
    // in the last of them.
    const auto pauseOver = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    ASSERT_TRUE(waitUntil(session, [&] { return std::chrono::steady_clock::now() >= pauseOver; }));
    const size_t from = session.output.size();
    type(session, arrowRight); // its release is never reported
    ASSERT_TRUE(waitUntil(session, [&] { return session.output.find("\x1b[?u", from) != npos; }))
        << "the game should ask whether releases still come";
    type(session, "\x1b[?0u");
    ASSERT_TRUE(waitUntil(session, [&] {
        return session.output.find("\x1b[?2026h\x1b[H", from) != npos;
    })) << "a whole frame should follow the answer";
    stillAt(4, 26);
    // Along row 4 to the wall, eating its eleven dots, on the whole maze.
    Frame moved = resting;
    moved.rows[4] = "#" + std::string(25, ' ') + "@#";
    moved.score = resting.score + 110;
    EXPECT_TRUE(onAlternateScreen(session.reader));
    EXPECT_EQ(screenLines(session.reader), screenWith(moved, TerminalSize{}));
    // A tap: the next arrow turns at once.
    type(session, arrowUp);
    stillAt(1, 26);
}

// A question asked before a whole frame set the flags again is answered
// with the flags from before it (0, after kitty's reset): only the answer
// to the frame's own question says whether releases come.
TEST_F(ReleasesReported, AnAnswerFromBeforeCtrlLDoesNotDecideWhetherReleasesCome) {
    const auto pauseOver = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    ASSERT_TRUE(waitUntil(session, [&] { return std::chrono::steady_clock::now() >= pauseOver; }));
    const size_t from = session.output.size();
    // The first arrow after a pause asks; Ctrl-L sets the flags and asks
    // again before the answer.
    type(session, arrowRight + released(arrowRight) + "\x0c");
    ASSERT_TRUE(waitUntil(session, [&] {
        const size_t asked = session.output.find("\x1b[?u", from);
        return asked != npos && session.output.find(setReleases, asked) != npos;
    }));
    type(session, "\x1b[?0u\x1b[?2u");
    stillAt(1, 26);
    // Releases count: Up held, polled first, wins over Left tapped.
    type(session, arrowUp);
    stillAt(1, 26);
    type(session, arrowLeft + released(arrowLeft));
    stillAt(1, 26);
    type(session, released(arrowUp));
    stillAt(1, 1);
}

} // namespace
