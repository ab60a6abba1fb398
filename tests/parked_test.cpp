// A game that nothing can change waits without a timeout, silent and at no
// cost, and wakes at once for whatever could change it: a key, a resize,
// Ctrl-L. Linux only: the wait is read from /proc.
#include "play_fixture.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <string>
#include <vector>

namespace {

using Parked = Play;

// Opens the synchronized update and homes the cursor. A partial update opens with the same mark
// but then moves straight to the changed cells, so the pair together marks a whole-frame redraw.
const std::string fullRedraw = "\x1b[?2026h\x1b[H";

// A wait for an absence, bounded: does any output come within a second?
bool outputWithinASecond(const TerminalSession& session) {
    pollfd ready = {session.terminal, POLLIN, 0};
    // A hang-up also makes poll return above zero, so a terminal that closes counts as output
    // here.
    return poll(&ready, 1, 1000) > 0;
}

TEST_F(Parked, AParkedGameIsSilentAndSleepsUndisturbed) {
    waitForTheStartingRest();
    ASSERT_TRUE(gameParked(session));
    // Counted only once the game is parked, so the switch that put it to sleep is not in the
    // baseline.
    const long switches = contextSwitches(session.game);
    const size_t heard = session.output.size();
    EXPECT_FALSE(outputWithinASecond(session)) << "nothing written while parked";
    readAllWritten(session);
    EXPECT_EQ(session.output.size(), heard);
    EXPECT_TRUE(gameParked(session)) << "still in its untimed wait";
    EXPECT_EQ(contextSwitches(session.game), switches) << "not woken even once";
}

TEST_F(Parked, AKeyWakesItAndTheMoveShows) {
    waitForTheStartingRest();
    const size_t from = framesSoFar();
    type(session, arrowDown);
    ASSERT_NE(waitForFrame(session, from, [](const Frame& f) { return f.row == 2; }), nullptr);
    const Frame* end = parkedFrame();
    ASSERT_NE(end, nullptr) << "parked again at the next wall";
    EXPECT_EQ(end->row, 4);
    EXPECT_EQ(end->column, 1);
}

TEST_F(Parked, EachOfManyResizesIsRedrawnAtOnce) {
    waitForTheStartingRest();
    // A copy, because the stored frames can move in memory as later redraws are added.
    const Frame rest = *frameShown(session);
    // Rows, then columns: even passes shrink to 11 by 28, the smallest window that holds the game,
    // and odd ones grow to 30 by 100.
    const TerminalSize sizes[] = {{11, 28}, {30, 100}};
    for (int resize = 0; resize < 20; ++resize) {
        SCOPED_TRACE("resize " + std::to_string(resize + 1));
        const TerminalSize size = sizes[resize % 2];
        const size_t resizedAt = session.output.size();
        resizeTerminal(session, size);
        ASSERT_TRUE(waitUntil(session, [&] {
            return session.output.find(fullRedraw, resizedAt) != std::string::npos;
        })) << "no redraw";
        ASSERT_TRUE(waitUntilParked(session));
        EXPECT_EQ(screenLines(session.reader), screenWith(rest, size));
        // The inner search finds the first redraw and the outer one starts a byte past it. The
        // wait above guarantees a first match; without one, npos + 1 would wrap to 0 and search
        // the whole output.
        EXPECT_EQ(session.output.find(fullRedraw, session.output.find(fullRedraw, resizedAt) + 1),
                  std::string::npos)
            << "one redraw for one resize";
    }
}

TEST_F(Parked, CtrlLRedrawsTheWholeFrame) {
    waitForTheStartingRest();
    const Frame rest = *frameShown(session);
    const size_t typedAt = session.output.size();
    type(session, "\x0c");
    // firstUpdate stays empty until the closing mark arrives, so a half-read update is not
    // compared.
    ASSERT_TRUE(waitUntil(session, [&] { return !firstUpdate(session.output, typedAt).empty(); }));
    ASSERT_TRUE(waitUntilParked(session));
    const std::string update = firstUpdate(session.output, typedAt);
    EXPECT_EQ(update.find(fullRedraw), 0U);
    EXPECT_EQ(overAFullScreen(update, {}), screenWith(rest, {})) << "the whole frame, alone";
    EXPECT_EQ(screenLines(session.reader), screenWith(rest, {}));
}

TEST_F(Parked, ARunSendsOnlyWhatChangesAtEachMove) {
    waitForTheStartingRest();
    const size_t from = session.output.size();
    type(session, arrowRight);
    ASSERT_NE(waitForFrame(session, framesSoFar(), [](const Frame& f) { return f.column > 1; }),
              nullptr);
    const Frame* end = parkedFrame();
    ASSERT_NE(end, nullptr);
    ASSERT_EQ(end->column, 26);
    // 25 moves, one of them onto the dot that changes the score too.
    const size_t perMove = (session.output.size() - from) / 25;
    // The division drops the remainder, so the run may take up to 1024 bytes: 1024 / 25 gives 40,
    // 1025 / 25 gives 41.
    EXPECT_LE(perMove, 40U) << "bytes per move, on average";
}

} // namespace
