/*
 * Plays one case against the game in its pane and judges it by what tmux shows, what the relay
 * trace recorded and what the probe reports. The phases hand results on through members: playSteps
 * leaves `end` for playOn and `moves` for checkGivenBack, and endGame leaves `wonFrame`. Keys go
 * to the terminal through tmux, commands to the probe through send, and the checks poll for their
 * effect instead of trusting fixed delays. checkGivenBack belongs last, because it tells the probe
 * to finish.
 */
#include "wine_console.h"

#include "probe_report.h"
#include "steering.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <numeric>
#include <string>

namespace {

// Console mode bits, as the Windows headers name them.
constexpr unsigned long processedOutput = 0x1;
constexpr unsigned long lineInput = 0x2;
constexpr unsigned long echoInput = 0x4;
// The same bit as echoInput: input and output modes are separate values, so a bit has meaning only
// together with the field it is tested in.
constexpr unsigned long virtualTerminalProcessing = 0x4;
constexpr unsigned long newlineWithoutReturn = 0x8; // DISABLE_NEWLINE_AUTO_RETURN
constexpr unsigned long virtualTerminalInput = 0x200;
// The exit status Windows gives a process that the default Ctrl-C handling ends.
constexpr unsigned long controlCExit = 0xC000013A;

const Cell start = {1, 1};

size_t occurrences(const char* text, const char* of) {
    // A step leaves `typed` or `injected` null, and a std::string must not be built from a null
    // pointer; null counts as no occurrence.
    const std::string in = text != nullptr ? text : "";
    size_t count = 0;
    for (size_t at = in.find(of); at != std::string::npos; at = in.find(of, at + 1)) {
        ++count;
    }
    return count;
}

// Each asks for a whole frame, drawn over the screen as the first one was:
// a focus regained, Ctrl-L, a buffer-size record.
int askedRedraws(const std::vector<Step>& steps) {
    const size_t redraws =
        std::accumulate(steps.begin(), steps.end(), size_t{0}, [](size_t sum, const Step& step) {
            return sum + occurrences(step.injected, "focus 1") +
                   occurrences(step.injected, "resized") + occurrences(step.typed, "C-l");
        });
    return static_cast<int>(redraws);
}

// The maze and its score line, at the top of the pane whatever its size.
std::vector<std::string> mazeLines(std::vector<std::string> lines) {
    // Nine maze rows and the score line. A shorter capture is filled up with empty lines, so it
    // compares as different instead of being read past its end.
    lines.resize(10);
    return lines;
}

// The game draws with escape sequences, on the console.
bool escapes(const ConsoleCase& c) {
    return std::string(c.game) == "labirint.exe" && c.output == Output::Console;
}

bool won(Ending ending) {
    return ending == Ending::WonThenKey || ending == Ending::WonThenCtrlC;
}

// `frame`'s lines, one under the other, each from the first column, among
// `lines`.
bool holdsFrame(const std::vector<std::string>& lines, const std::vector<std::string>& frame) {
    // Whole lines must match in one unbroken run. An empty `frame` would match too easily, but
    // mazeLines gives ten lines.
    return std::search(lines.begin(), lines.end(), frame.begin(), frame.end()) != lines.end();
}

} // namespace

void WineConsole::playSteps() {
    const ConsoleCase& c = GetParam();
    ASSERT_TRUE(waitFor([&] { return now().frame; }, 60)) << "no first frame";
    EXPECT_EQ(now().score, 0);
    ASSERT_TRUE(restsAt(start.row, start.column)) << "the player did not come to rest";
    // Taken at rest, since every later expected screen is worked out from this one and the path.
    const std::vector<std::string> first = seenLines();
    if (c.then == Then::CellsInTheirColours) {
        ASSERT_NO_FATAL_FAILURE(checkColours("first", mazeLines(first)));
    }
    std::vector<Cell> path = {start};
    for (const Step& step : c.steps) {
        if (step.tmuxCommand != nullptr) {
            tmux(pane, step.tmuxCommand);
        }
        if (step.typed != nullptr) {
            tmux(pane, std::string("send-keys ") + step.typed);
        } else {
            send(step.injected);
        }
        if (step.reply != nullptr) {
            ASSERT_TRUE(waitFor([&] { return !reported(file("report"), step.reply).empty(); }, 60))
                << "no reply to " << step.injected;
            std::cout << "[ MEASURED ] " << reported(file("report"), step.reply) << "\n";
        }
        // Such a step adds nothing to `path` or `moves`; the next run is measured from the last
        // known resting place.
        if (step.row < 0) {
            continue;
        }
        ASSERT_TRUE(restsAt(step.row, step.column))
            << "after " << (step.typed ? step.typed : step.injected) << ", the game shows:\n"
            << screenText();
        // In a straight run one difference is 0 and the other is the number of cells crossed: from
        // {1, 1} to {1, 26} adds 25.
        moves += std::abs(step.row - path.back().row) + std::abs(step.column - path.back().column);
        path.push_back({step.row, step.column});
        // Every wall, dot and digit, after every run.
        const std::vector<std::string> maze = mazeLines(screenAfterRuns(first, 0, path));
        // The wait allows for a screen still being drawn; the comparison after it looks again, so
        // that a failure prints both mazes.
        if (!waitFor([&] { return mazeLines(seenLines()) == maze; }, 10)) {
            ASSERT_EQ(mazeLines(seenLines()), maze)
                << "after " << (step.typed ? step.typed : step.injected) << ", the maze is wrong";
        }
    }
    // Set before the early return below, so playOn has its row whatever the output is.
    end = path.back();
    const std::vector<std::string> expected = screenAfterRuns(first, 0, path);
    if (!shows(expected)) {
        EXPECT_EQ(seenLines(), expected) << "the maze is drawn wrong after the runs";
    }
    if (c.output != Output::Console) {
        return;
    }
    // Read before the checks below, which may ask for redraws of their own: askedRedraws counts
    // just those in the steps.
    readNewCalls(trace);
    checkChangedRectangles(trace.calls, escapes(c), c.columns, c.lines, askedRedraws(c.steps));
    if (c.then == Then::ParkedWritesNothing) {
        // This choice needs a case with at least one step, as back() on an empty list is
        // undefined.
        checkParkedWritesNothing(c.steps.back().typed);
    } else if (c.then == Then::CtrlLHeals || c.then == Then::FocusRegainedHeals) {
        checkHeals(c.then == Then::CtrlLHeals, expected);
    } else if (c.then == Then::ColoursAndCursorRepaired) {
        checkColoursRepaired(expected);
    } else if (c.then == Then::CellsInTheirColours) {
        checkColours("runs", mazeLines(expected));
    }

    // Asked while the game still runs; the modes after its end are a separate matter, for
    // checkGivenBack.
    send("modes");
    ASSERT_TRUE(waitFor([&] { return !reported(file("report"), "modes").empty(); }));
    const std::string modes = reported(file("report"), "modes");
    // The mask is 0x2 | 0x4 | 0x200 = 0x206, and all three bits must be clear. Other bits are not
    // judged.
    EXPECT_EQ(field(modes, 1) & (lineInput | echoInput | virtualTerminalInput), 0UL) << modes;
    if (escapes(c)) {
        // Both bits of 0x5 must be set: a mode of 0x7 passes, 0x3 does not.
        EXPECT_EQ(field(modes, 2) & (processedOutput | virtualTerminalProcessing),
                  processedOutput | virtualTerminalProcessing)
            << modes;
        EXPECT_EQ(field(modes, 2) & newlineWithoutReturn, 0UL) << modes;
    }
}

void WineConsole::playOn() {
    // Play goes on, for the scrollback: two more runs along the row, each
    // waited for.
    const Step runs[] = {{"Right", nullptr, end.row, 26}, {"Left", nullptr, end.row, 1}};
    for (const Step& run : runs) {
        // These runs are not added to `moves`. The trace check asks for a least number of frames,
        // so extra ones do no harm.
        tmux(pane, std::string("send-keys ") + run.typed);
        ASSERT_TRUE(restsAt(run.row, run.column)) << "after " << run.typed << ":\n" << screenText();
    }
}

void WineConsole::holdTheOutput() {
    // A key typed once the frame loop runs: a run of 25 frames, more than
    // the probe's pipe holds (4096 bytes).
    ASSERT_TRUE(waitFor([&] { return readNewCalls(trace), !trace.thread.empty(); }, 60));
    tmux(pane, "send-keys Right");
    // The frames go to the pipe and not to the pane, so the trace is what shows how far the game
    // has come. Each look reads the new calls first, or the answer would never change.
    ASSERT_TRUE(waitFor([&] { return readNewCalls(trace), heldByFullPipe(trace, 4096); }, 60))
        << "the game is not held in a write";
}

void WineConsole::checkNotice() {
    const ConsoleCase& c = GetParam();
    std::vector<std::string> expected(static_cast<size_t>(c.lines));
    // The text has 25 characters: a window of 20 columns keeps "Terminal prea mic (2", one of 25
    // or more keeps it all. The other expected lines are empty, so a wrapped remainder on the
    // second line fails.
    expected[0] =
        std::string("Terminal prea mic (28x11)").substr(0, static_cast<size_t>(c.columns));
    if (!shows(expected)) {
        EXPECT_EQ(screenLines(pane), expected) << "the notice wraps or scrolls";
    }
}

void WineConsole::endGame() {
    // CtrlCAtStart matches no branch here, so for that ending this does nothing.
    const Ending ending = GetParam().ending;
    if (ending == Ending::CtrlC) {
        tmux(pane, "send-keys C-c");
    } else if (ending == Ending::ProbeCtrlC) {
        send("ctrl-c");
        ASSERT_TRUE(waitFor([&] { return !reported(file("report"), "ended").empty(); }, 60));
        const std::string ended = reported(file("report"), "ended");
        ASSERT_NE(ended, "ended never") << "the game did not end within 20 s of Ctrl-C";
        // Skips "ended " with its space, six characters: "ended 340" prints 340.
        std::cout << "[ MEASURED ] the game ended " << ended.substr(6)
                  << " ms after the Ctrl-C event\n";
    } else if (won(ending)) {
        // Space held down through the game: it steers nothing, and its
        // auto-repeat at the final prompt is no new key.
        send("key 20 1");
        ASSERT_TRUE(playToWin(pane, 180)) << "not won:\n" << screenText();
        // Comes before the auto-repeat because it first waits for the final prompt and for the
        // game to be parked there.
        ASSERT_NO_FATAL_FAILURE(checkModifiersIgnored());
        ASSERT_NO_FATAL_FAILURE(sendToWaitingGame(
            "key 20 1", "the auto-repeat of a Space held since before the prompt"));
        // Captured while the game waits again, before the key that ends it; checkGivenBack looks
        // for these lines afterwards.
        wonFrame = mazeLines(seenLines());
        if (ending == Ending::WonThenKey) {
            send("key 20 0\nkey 20 1\nkey 20 0"); // Space let go, and pressed
            return;
        }
        // Ctrl goes down before the C, whose press is the event.
        ASSERT_NO_FATAL_FAILURE(sendToWaitingGame("key 11 1 8", "Ctrl down"));
        tmux(pane, "send-keys C-c");
    }
}

void WineConsole::checkGivenBack(const std::string& before) {
    const ConsoleCase& c = GetParam();
    if (c.ending == Ending::WonThenKey) {
        // The kept colours are checked once the game is gone but before the probe is told to
        // finish.
        send("exited");
        ASSERT_TRUE(waitFor([&] { return !reported(file("report"), "exited").empty(); }, 60));
        checkKeptColours();
    }
    send("finish");
    // The file's existence is the signal, not its content; the "after" line is looked up just
    // once, so it must not be read earlier.
    ASSERT_TRUE(waitFor([&] { return access(file("ended").c_str(), F_OK) == 0; }, 60));
    const std::string after = reported(file("report"), "after");
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(field(after, 1), field(before, 1)) << "input mode: " << before << " / " << after;
    EXPECT_EQ(field(after, 2), field(before, 2)) << "output mode: " << before << " / " << after;
    EXPECT_EQ(field(after, 4), field(before, 4)) << "cursor: " << before << " / " << after;
    EXPECT_EQ(field(after, 6), c.ending == Ending::WonThenKey ? 0UL : controlCExit) << after;
    EXPECT_EQ(field(after, 8), 1UL) << "the user's screen buffer is not active again";
    // The two report lines are laid out differently: the colours are field 10 in `after` but field
    // 6 in `before`.
    EXPECT_EQ(field(after, 10), field(before, 6)) << "colours: " << before << " / " << after;
    if (won(c.ending)) {
        // Kept on the user's screen, its lines in place.
        EXPECT_EQ(findFrame(screenLines(pane)).score, c.ending == Ending::WonThenKey ? 500 : -1)
            << screenText();
        if (c.ending == Ending::WonThenKey) {
            EXPECT_TRUE(holdsFrame(screenLines(pane), wonFrame))
                << "the won frame is not kept as it was shown:\n"
                << screenText();
        }
        // A won game's kept frame changes the user's screen, so the comparison with `screenBefore`
        // below cannot apply.
        return;
    }
    if (std::string(c.game) == "labirint.exe") {
        EXPECT_EQ(historySize(pane), historyBefore) << "the game wrote into the scrollback";
        EXPECT_EQ(screenLines(pane), screenBefore) << "the user's screen is not back";
    }
    if (!c.steps.empty()) {
        readNewCalls(trace);
        // The least number of frames is the first one plus one for each cell moved: a single run
        // of 25 cells needs 26 writes.
        checkOneWritePerFrame(trace.calls, escapes(c),
                              c.output == Output::Console ? "WriteConsoleOutputW" : "WriteFile",
                              1 + moves);
    }
}
