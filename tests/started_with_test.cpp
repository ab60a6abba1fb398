// The game started in a terminal with what a player may hand it by mistake
// or by habit: a standard stream closed (`labirint <&-`), or a terminal
// that says it cannot move the cursor (TERM=dumb, as in Emacs' shell
// buffer) or says nothing of its kind. Each ends at once with status 1 and
// a message, and leaves the terminal as it was.
#include "play_fixture.h"
#include "terminal_session.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

const std::string endedInput = "labirint: the input has ended and nothing can change";
const std::string closedOutput = "labirint: cannot draw the maze: Bad file descriptor";
const std::string dumb =
    "labirint: cannot draw the maze: TERM is dumb; run it in a terminal emulator";
const std::string noTerm =
    "labirint: cannot draw the maze: TERM is not set; set it to the terminal's type";

struct Start {
    const char* name;
    const char* command; // run by bash, which starts the game as "$0" "$@"
    const std::string* message;
    bool drawsTheMaze; // on the terminal, before the message
};

void PrintTo(const Start& s, std::ostream* os) {
    *os << s.name;
}

class StartedWith : public ::testing::TestWithParam<Start> {
  protected:
    void TearDown() override {
        closeSession(session);
    }
    TerminalSession session;
};

TEST_P(StartedWith, TheGameEndsWithAMessageAndTheTerminalAsItWas) {
    const Start& start = GetParam();
    startSession(session, gameInShell("/bin/bash", start.command));
    ASSERT_GT(session.game, 0);
    ASSERT_TRUE(waitForJobState(session, JobState::Ended)) << "still playing";
    ASSERT_TRUE(WIFEXITED(session.status)) << "status " << session.status;
    EXPECT_EQ(WEXITSTATUS(session.status), 1);
    // The message is the user's screen's first line, alone on it.
    const std::string line = screenLines(session.reader)[0];
    EXPECT_EQ(line.substr(0, line.find_last_not_of(' ') + 1), *start.message);
    if (start.drawsTheMaze) {
        ASSERT_FALSE(session.reader.frames.empty());
        EXPECT_EQ(session.reader.frames.back().column, 1) << "it stepped left, then stood";
    } else {
        EXPECT_EQ(session.output.find('\x1b'), std::string::npos) << "not one escape sequence";
        EXPECT_EQ(session.output.find("Scor"), std::string::npos) << "no frame drawn";
    }
    EXPECT_TRUE(sameSettings(session.before, session.latest))
        << describeSettings(session.before) << " became " << describeSettings(session.latest);
    EXPECT_TRUE(cursorVisible(session));
    EXPECT_FALSE(onAlternateScreen(session.reader));
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, StartedWith,
    ::testing::Values(
        // As with `< /dev/null`: no keyboard, so once "@" stands nothing can change.
        Start{"ClosedInput", R"(exec "$0" "$@" <&-)", &endedInput, true},
        // Nowhere to draw: as with a closed pipe.
        Start{"ClosedOutput", R"(exec "$0" "$@" >&-)", &closedOutput, false},
        Start{"ClosedInputAndOutput", R"(exec "$0" "$@" <&- >&-)", &closedOutput, false},
        Start{"DumbTerminal", R"(TERM=dumb exec "$0" "$@")", &dumb, false},
        Start{"DumbTerminalNoKeyboard", R"(TERM=dumb exec "$0" "$@" </dev/null)", &dumb, false},
        Start{"NoTerm", R"(unset TERM; exec "$0" "$@")", &noTerm, false},
        Start{"EmptyTerm", R"(TERM= exec "$0" "$@")", &noTerm, false}),
    [](const ::testing::TestParamInfo<Start>& tested) { return std::string(tested.param.name); });

// Only a terminal's kind matters: frames that go to a pipe are plain lines,
// whatever TERM says.
TEST(DumbTerminal, FramesIntoAPipeArePlainAsEver) {
    TerminalSession session;
    startSession(session,
                 gameInShell("/bin/bash",
                             R"(TERM=dumb "$0" "$@" </dev/null | cat; exit "${PIPESTATUS[0]}")"));
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    EXPECT_TRUE(WIFEXITED(session.status) && WEXITSTATUS(session.status) == 1)
        << "status " << session.status;
    EXPECT_NE(session.output.find("############################\r\n# @"), std::string::npos);
    EXPECT_NE(session.output.find(endedInput), std::string::npos);
    EXPECT_EQ(session.output.find('\x1b'), std::string::npos);
    closeSession(session);
}

// With standard error closed the game plays as ever: no descriptor it opens
// stands in for it, and Ctrl-C gives the terminal back.
TEST(ClosedErrorOutput, TheGamePlaysAndCtrlCGivesTheTerminalBack) {
    TerminalSession session;
    startSession(session, gameInShell("/bin/bash", R"(exec "$0" "$@" 2>&-)"));
    ASSERT_GT(session.game, 0);
    ASSERT_TRUE(waitUntilParked(session));
    const size_t from = session.reader.frames.size();
    type(session, arrowRight);
    ASSERT_NE(waitForFrame(session, from, [](const Frame& f) { return f.column == 26; }), nullptr);
    expectCtrlCGivesTheTerminalBack(session);
    closeSession(session);
}

} // namespace
