// The letters that steer as the arrows do: h j k l, w a s d, and their
// capitals, typed as text on any terminal; and, on a terminal that reports
// releases, sent as keys of the keyboard protocol, held and let go as an
// arrow is.
#include "play_fixture.h"
#include "terminal_session.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr size_t npos = std::string::npos;

// Parked, with every key typed so far taken in, at (row, column).
void stillAt(TerminalSession& session, int row, int column) {
    ASSERT_TRUE(waitUntilParked(session))
        << "not parked; /proc/PID/syscall: " << currentSystemCall(session.game);
    const Frame* still = frameShown(session);
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->row, row);
    EXPECT_EQ(still->column, column);
}

struct Letters {
    const char* name;
    const char* down;
    const char* up;
    const char* right;
    const char* left;
};

void PrintTo(const Letters& l, std::ostream* os) {
    *os << l.name;
}

class TypedLetters : public Play, public ::testing::WithParamInterface<Letters> {};

// From the starting rest at (1, 1): down the first column to the wall and
// back up, then along the first row and back, one letter each way.
TEST_P(TypedLetters, SteerAsTheArrows) {
    const Letters& letters = GetParam();
    waitForTheStartingRest();
    const struct {
        const char* letter;
        int row;
        int column;
    } moves[] = {
        {letters.down, 4, 1}, {letters.up, 1, 1}, {letters.right, 1, 26}, {letters.left, 1, 1}};
    for (const auto& move : moves) {
        type(session, move.letter);
        stillAt(session, move.row, move.column);
    }
    expectCtrlCGivesTheTerminalBack(session);
}

// At the final prompt a letter is a key like any other: it ends the game.
TEST_F(Play, ALetterAnswersTheFinalPrompt) {
    Frame won;
    winToThePrompt(won);
    type(session, "k");
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    EXPECT_TRUE(WIFEXITED(session.status) && WEXITSTATUS(session.status) == 0)
        << "status " << session.status;
    EXPECT_TRUE(sameSettings(session.before, session.latest));
}

INSTANTIATE_TEST_SUITE_P(Each, TypedLetters,
                         ::testing::Values(Letters{"Vi", "j", "k", "l", "h"},
                                           Letters{"Game", "s", "w", "d", "a"},
                                           Letters{"ViCapitals", "J", "K", "L", "H"},
                                           Letters{"GameCapitals", "S", "W", "D", "A"}),
                         [](const ::testing::TestParamInfo<Letters>& tested) {
                             return std::string(tested.param.name);
                         });

// On a terminal that takes the push of "report event types" and confirms
// it: Up and Right held at once, from (4, 1). Held, Up wins every frame and
// "@" stops against the wall at (1, 1), until its release lets Right win;
// typed as text, no release is ever reported, and each key is a tap: Up
// for a frame, then Right from there.
struct Held {
    const char* name;
    std::string upPressed;
    std::string rightPressed;
    std::string upReleased;
    bool held;
};

void PrintTo(const Held& h, std::ostream* os) {
    *os << h.name;
}

class LettersWithReleases : public ::testing::TestWithParam<Held> {
  protected:
    void SetUp() override {
        startSession(session, gameCommand());
        ASSERT_GT(session.game, 0) << "the game did not start";
        ASSERT_TRUE(
            waitUntil(session, [&] { return session.output.find("\x1b[?u\x1b[c") != npos; }));
        type(session, "\x1b[?0u\x1b[?62;22c");
        ASSERT_TRUE(
            waitUntil(session, [&] { return session.output.find("\x1b[>2u\x1b[?u") != npos; }));
        type(session, "\x1b[?2u");
        stillAt(session, 1, 1);
    }
    void TearDown() override {
        closeSession(session);
    }

    TerminalSession session;
};

TEST_P(LettersWithReleases, AreHeldUntilReleasedAsTheArrows) {
    const Held& keys = GetParam();
    type(session, arrowDown + released(arrowDown));
    stillAt(session, 4, 1);
    type(session, keys.upPressed + keys.rightPressed);
    if (keys.held) {
        stillAt(session, 1, 1);
        type(session, keys.upReleased);
        stillAt(session, 1, 26);
    } else {
        stillAt(session, 3, 17);
    }
    expectCtrlCGivesTheTerminalBack(session);
}

INSTANTIATE_TEST_SUITE_P(
    Each, LettersWithReleases,
    ::testing::Values(Held{"Arrows", arrowUp, arrowRight, released(arrowUp), true},
                      Held{"ViLetters", "\x1b[107u", "\x1b[108;1:1u", "\x1b[107;1:3u", true},
                      Held{"GameLetters", "\x1b[119u", "\x1b[100u", "\x1b[119;1:3u", true},
                      Held{"ShiftedLetters", "\x1b[107;2u", "\x1b[100;2u", "\x1b[107;2:3u", true},
                      Held{"LetterAndArrow", "\x1b[119u", arrowRight, "\x1b[119;1:3u", true},
                      Held{"TypedAsText", "k", "d", "", false}),
    [](const ::testing::TestParamInfo<Held>& tested) { return std::string(tested.param.name); });

} // namespace
