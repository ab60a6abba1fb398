// A stop that lands between the game's wait for keys and its read of them:
// Ctrl-Z, which gives the terminal back in its line mode, or a SIGSTOP,
// after which the shell puts it back in that mode. After `fg` the game must
// not be left in a read that waits for a whole line: it takes the terminal
// again, and the arrows steer without an Enter. Every read of the terminal
// is slowed (tests/slow_reads.cpp) so that the stop can be aimed inside it.
#include "play_fixture.h"
#include "terminal_session.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr size_t npos = std::string::npos;

// Waits until the game is in a slowed read's wait, the one sleep on the
// monotonic clock. /proc is looked at every millisecond, the terminal not
// at all: the read is held for 50 ms only.
bool waitForSlowedRead(pid_t pid) {
    const std::string slowedRead = std::to_string(SYS_clock_nanosleep) + " 0x1 ";
    for (int tries = 0; tries < 30000; ++tries) {
        if (currentSystemCall(pid).rfind(slowedRead, 0) == 0) {
            return true;
        }
        poll(nullptr, 0, 1);
    }
    return false;
}

// What a shell's line editor does at its prompt once the job has stopped:
// it reads what was typed, so none of it is left for the game.
void shellTakesTypedInput(const TerminalSession& session) {
    char name[128];
    ASSERT_EQ(ptsname_r(session.terminal, name, sizeof name), 0);
    const int terminal = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal, 0);
    tcflush(terminal, TCIFLUSH);
    close(terminal);
}

// How many of the game's descriptors are open on its terminal: three for
// the standard streams, and more if it opened the terminal again.
int terminalDescriptors(const TerminalSession& session) {
    char name[128];
    if (ptsname_r(session.terminal, name, sizeof name) != 0) {
        return -1;
    }
    const std::string folder = "/proc/" + std::to_string(session.game) + "/fd/";
    int count = 0;
    for (int descriptor = 0; descriptor < 64; ++descriptor) {
        char target[128] = {};
        const std::string link = folder + std::to_string(descriptor);
        const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
        count += length > 0 && std::string(target) == name ? 1 : 0;
    }
    return count;
}

// Runs $0 with the shims in $1 preloaded. The sanitizers' runtime wants to
// come first among the libraries; the shims before it do no harm.
const std::string preloaded = R"(export LD_PRELOAD="$1" )"
                              R"(ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:})"
                              R"(verify_asan_link_order=0"; exec "$0")";

struct Stop {
    const char* name;
    bool fromOutside;   // SIGSTOP rather than Ctrl-Z
    bool ownDescriptor; // the game can open its terminal again
};

void PrintTo(const Stop& s, std::ostream* os) {
    *os << s.name;
}

class StopBeforeTheRead : public ::testing::TestWithParam<Stop> {
  protected:
    void TearDown() override {
        closeSession(session);
    }
    TerminalSession session;
};

TEST_P(StopBeforeTheRead, AfterFgTheGameSteersWithoutAnEnter) {
    const Stop& stop = GetParam();
    const std::string shims =
        std::string(LABIRINT_SLOW_READS) + (stop.ownDescriptor ? "" : " " LABIRINT_NOT_REOPENED);
    startSession(session, {"/bin/sh", "-c", preloaded, gameCommand()[0], shims});
    ASSERT_GT(session.game, 0);
    ASSERT_TRUE(waitUntilParked(session));
    if (!stop.ownDescriptor) {
        ASSERT_EQ(terminalDescriptors(session), 3) << "the terminal was opened again all the same";
    }
    // The arrow ends the wait; the stop comes while the read is held.
    type(session, arrowDown);
    ASSERT_TRUE(waitForSlowedRead(session.game));
    if (stop.fromOutside) {
        kill(session.game, SIGSTOP);
    } else {
        type(session, "\x1a");
    }
    ASSERT_TRUE(waitForJobState(session, JobState::Stopped));
    // Ctrl-Z has dropped the arrow already, with the rest of the input.
    shellTakesTypedInput(session);
    const size_t resumedAt = session.output.size();
    resumeJob(session);
    ASSERT_TRUE(waitUntil(
        session, [&] { return session.output.find("\x1b[?2026h\x1b[H", resumedAt) != npos; }, 10))
        << "no whole frame after fg: the game is in " << currentSystemCall(session.game)
        << " and wrote " << ::testing::PrintToString(session.output.substr(resumedAt));
    ASSERT_TRUE(waitUntilParked(session));
    const Frame* rest = frameShown(session);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->row, 1) << "the arrow was never the game's";
    const size_t typedAt = session.output.size();
    const size_t from = session.reader.frames.size();
    type(session, arrowRight);
    EXPECT_NE(waitForFrame(session, from, [](const Frame& f) { return f.column == 26; }), nullptr)
        << "the arrow should steer at once";
    EXPECT_EQ(session.output.find("^[", typedAt), npos) << "keys should not echo";
    expectCtrlCGivesTheTerminalBack(session);
}

INSTANTIATE_TEST_SUITE_P(EveryStop, StopBeforeTheRead,
                         ::testing::Values(Stop{"CtrlZ", false, true},
                                           Stop{"OutsideStop", true, true},
                                           // A SIGSTOP there can still hang it.
                                           Stop{"CtrlZWithoutADescriptorOfItsOwn", false, false}),
                         [](const ::testing::TestParamInfo<Stop>& tested) {
                             return std::string(tested.param.name);
                         });

// Ctrl-Z while a frame is on its way out: the frame goes out on the game's
// screen before the stop gives the user's back, or not at all, and never
// onto the user's screen after fg, before the game has taken the terminal
// again. Every write of a frame is slowed (tests/slow_frames.cpp) so that
// the stop can be aimed at it.
TEST(StopInAFrame, NoFrameIsWrittenOnTheUsersScreenAfterFg) {
    TerminalSession session;
    startSession(session,
                 {"/bin/sh", "-c", preloaded, gameCommand()[0], std::string(LABIRINT_SLOW_FRAMES)});
    ASSERT_GT(session.game, 0);
    ASSERT_TRUE(waitUntilParked(session));
    type(session, arrowDown);
    ASSERT_TRUE(waitForSlowedRead(session.game)) << "no frame slowed on its way out";
    type(session, "\x1a");
    ASSERT_TRUE(waitForJobState(session, JobState::Stopped));
    const size_t stoppedAt = session.output.size();
    EXPECT_TRUE(backOnUserScreen(session));
    resumeJob(session);
    ASSERT_TRUE(waitUntil(
        session, [&] { return session.output.find("\x1b[?2026h\x1b[H", stoppedAt) != npos; }, 10))
        << "no whole frame after fg: the game is in " << currentSystemCall(session.game);
    const size_t screenTaken = session.output.find("\x1b[?1049h", stoppedAt);
    const size_t firstFrame = session.output.find("\x1b[?2026h", stoppedAt);
    EXPECT_LT(screenTaken, firstFrame)
        << "a frame written before the game's screen was taken again: "
        << ::testing::PrintToString(session.output.substr(stoppedAt));
    expectCtrlCGivesTheTerminalBack(session);
    closeSession(session);
}

// The flags of the shell's standard input, whose open file description the
// game's shares, as /proc tells them, or -1.
int shellInputFlags(const TerminalSession& session) {
    std::ifstream info("/proc/" + std::to_string(session.shell) + "/fdinfo/0");
    for (std::string line; std::getline(info, line);) {
        if (line.rfind("flags:", 0) == 0) {
            return std::stoi(line.substr(6), nullptr, 8);
        }
    }
    return -1;
}

// Reads that cannot block must not be had by making the shell's standard
// input non-blocking, even for a moment: the shell's own reads would fail
// meanwhile, and for good if the game were killed in that moment. It is
// looked at while the game is parked and while it is inside a read.
TEST(KeyboardReads, TheShellsInputNeverTurnsNonBlocking) {
    TerminalSession session;
    startSession(session,
                 {"/bin/sh", "-c", preloaded, gameCommand()[0], std::string(LABIRINT_SLOW_READS)});
    ASSERT_GT(session.game, 0);
    ASSERT_TRUE(waitUntilParked(session));
    const int parked = shellInputFlags(session);
    ASSERT_GE(parked, 0);
    EXPECT_EQ(parked & O_NONBLOCK, 0) << "while parked";
    type(session, arrowDown);
    ASSERT_TRUE(waitForSlowedRead(session.game));
    EXPECT_EQ(shellInputFlags(session) & O_NONBLOCK, 0) << "inside a read";
    closeSession(session);
}

} // namespace
