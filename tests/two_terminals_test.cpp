// The game reading one terminal and drawing on another
// (`labirint > /dev/pts/3`, typed in the first). The second terminal
// answers on its own input, which the game never reads: asked there, its
// answers and reports would wait in that input for the shell of the second
// terminal, and the game would wait for answers that never reach it.
#include "play_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace {

constexpr size_t npos = std::string::npos;

class TwoTerminals : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(openpty(&drawnOn, &drawnOnSlave, nullptr, nullptr, nullptr), 0);
        fcntl(drawnOn, F_SETFL, fcntl(drawnOn, F_GETFL) | O_NONBLOCK);
        openScreen(screen, TerminalSize{});
        const std::string name = ttyname(drawnOnSlave);
        startSession(session, gameInShell("/bin/sh", R"(exec "$0" "$@" > )" + name));
        ASSERT_GT(session.game, 0) << "the game did not start";
    }
    void TearDown() override {
        closeSession(session);
        close(drawnOn);
        close(drawnOnSlave);
    }

    // Everything written so far to the terminal drawn on, read without waiting.
    void readDrawn() {
        char bytes[4096];
        for (ssize_t count; (count = read(drawnOn, bytes, sizeof bytes)) > 0;) {
            const std::string chunk(bytes, static_cast<size_t>(count));
            drawn += chunk;
            feedScreen(screen, chunk);
        }
    }

    // Until the terminal drawn on shows `@` at (row, column).
    bool drawnAt(int row, int column) {
        return waitUntil(session, [&] {
            readDrawn();
            Frame shown;
            return frameOnScreen(screen, shown) && shown.row == row && shown.column == column;
        });
    }

    int drawnOn = -1; // the master side of the terminal drawn on
    int drawnOnSlave = -1;
    std::string drawn;
    ScreenReader screen;
    TerminalSession session;
};

TEST_F(TwoTerminals, TheOtherTerminalIsAskedNothingAndTheKeysOfTheFirstSteer) {
    ASSERT_TRUE(drawnAt(1, 1));
    type(session, arrowDown);
    ASSERT_TRUE(drawnAt(4, 1)) << "the arrows typed in the first terminal steer";
    // No question (device attributes, DECRQM, the keyboard's flags), and no
    // report turned on: focus, mouse.
    for (const char* asked : {"\x1b[c", "$p", "\x1b[?u", "\x1b[>", "\x1b[?1004h", "\x1b[?1000h"}) {
        EXPECT_EQ(drawn.find(asked), npos) << "sent " << ::testing::PrintToString(asked);
    }
    EXPECT_TRUE(onAlternateScreen(screen));
    type(session, "\x03");
    ASSERT_TRUE(waitForJobState(session, JobState::Ended));
    EXPECT_TRUE(WIFSIGNALED(session.status) && WTERMSIG(session.status) == SIGINT)
        << "status " << session.status;
    EXPECT_TRUE(sameSettings(session.before, session.latest))
        << describeSettings(session.before) << " became " << describeSettings(session.latest);
    EXPECT_EQ(session.spilledBytes, 0);
    ASSERT_TRUE(waitUntil(session, [&] {
        readDrawn();
        return showsUserScreenAgain(screen);
    })) << "the terminal drawn on shows its user's screen again";
}

// A resize of the terminal drawn on signals its own foreground job, never
// the game: Ctrl-L, typed in the first, reads the size again.
TEST_F(TwoTerminals, CtrlLShowsAResizeOfTheOtherTerminal) {
    ASSERT_TRUE(drawnAt(1, 1));
    const std::string notice = "Terminal prea mic";
    const struct {
        TerminalSize size;
        bool tooSmall;
    } resizes[] = {{{10, 27}, true}, {{}, false}};
    for (const auto& resize : resizes) {
        const TerminalSize size = resize.size;
        const winsize resized = {size.rows, size.columns, 0, 0};
        ASSERT_EQ(ioctl(drawnOn, TIOCSWINSZ, &resized), 0);
        resizeScreen(screen, size);
        ASSERT_TRUE(waitUntilParked(session));
        readDrawn();
        const size_t from = drawn.size();
        type(session, "\x0c");
        ASSERT_TRUE(waitUntil(session, [&] {
            readDrawn();
            return drawn.find("\x1b[?2026l", from) != npos;
        }));
        EXPECT_EQ(screenLines(screen)[0].compare(0, notice.size(), notice) == 0, resize.tooSmall)
            << size.rows << " lines by " << size.columns;
    }
    EXPECT_TRUE(drawnAt(1, 1)) << "the maze is back at full size";
}

// The terminal drawn on keeps its own settings, Ctrl-S included: stopped
// there, it holds every write. Ctrl-C in the first still ends the game at
// once, and gives the first its settings back.
TEST_F(TwoTerminals, CtrlCEndsTheGameWhileTheOtherTerminalIsStopped) {
    ASSERT_TRUE(drawnAt(1, 1));
    ASSERT_EQ(write(drawnOn, "\x13", 1), 1);
    type(session, "\x03");
    const bool ended = waitForJobState(session, JobState::Ended, 10);
    EXPECT_EQ(write(drawnOn, "\x11", 1), 1);
    ASSERT_TRUE(ended) << "the way out waited for Ctrl-Q there";
    EXPECT_TRUE(WIFSIGNALED(session.status) && WTERMSIG(session.status) == SIGINT)
        << "status " << session.status;
    EXPECT_TRUE(sameSettings(session.before, session.latest))
        << describeSettings(session.before) << " became " << describeSettings(session.latest);
}

} // namespace
