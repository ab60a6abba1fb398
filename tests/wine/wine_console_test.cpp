// The Windows build played under Wine, inside tmux: the console probe runs
// the game in its console and writes into it what a real console would
// deliver; tmux shows what a user would see, and keeps the scrollback;
// Wine's relay trace shows how the game drew.
#include "maze_runs.h"
#include "probe_report.h"
#include "wine_game.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

// One thing done during play, and where the player must then come to rest.
struct Step {
    const char* typed;    // tmux key names, typed into the terminal, or
    const char* injected; // lines for the probe: records written to the console
    int row;
    int column;
};

// What is checked once the steps are done.
enum class Then {
    Nothing,
    // Woken by a key that changes nothing, the game draws nothing.
    ParkedWritesNothing,
    // The screen, scribbled on from outside, is drawn whole again.
    CtrlLHeals,
    FocusRegainedHeals,
};

struct ConsoleCase {
    const char* name;
    const char* game;    // in the Windows build
    const char* options; // for the probe
    Then then;
    std::vector<Step> steps;
};

void PrintTo(const ConsoleCase& c, std::ostream* os) {
    *os << c.name;
}

// Console mode bits, as the Windows headers name them.
constexpr unsigned long lineInput = 0x2;
constexpr unsigned long echoInput = 0x4;
constexpr unsigned long virtualTerminalInput = 0x200;

const Cell start = {1, 1};
const Step typedDown = {"Down", nullptr, 4, 1};
const Step typedRight = {"Right", nullptr, 4, 26};
const Step typedUp = {"Up", nullptr, 1, 26};
const Step typedLeft = {"Left", nullptr, 1, 1};
// Virtual-key codes in the probe's commands: VK_DOWN 28, VK_RIGHT 27.
const Step heldDown = {nullptr, "key 28 1", 4, 1};
// A console sends no key-up for a key released while another window has
// the focus; the game must not take Down as held for good.
const Step focusLostThenRightTapped = {nullptr, "focus 0\nfocus 1\nkey 27 1\nkey 27 0", 4, 26};

// The game, and a copy that never asks for escape sequences: the console-API
// path, which a console without them takes.
const char* const vt = "labirint.exe";
const char* const api = "labirint_without_escapes.exe";
const std::vector<Step> allFour = {typedDown, typedRight, typedUp, typedLeft};

const ConsoleCase cases[] = {
    {"FocusLossFreesAHeldArrow", vt, "", Then::Nothing, {heldDown, focusLostThenRightTapped}},
    {"VirtualTerminalInputLeftOn", vt, "vt-input", Then::Nothing, {typedDown, typedRight}},
    {"StandardInputFromNul", vt, "nul", Then::Nothing, {typedDown, typedRight}},
    {"CtrlCDuringStartUp", vt, "ctrl-c-at-start", Then::Nothing, {}},
    // Wine moves its idea of the cursor by every byte of an escape sequence;
    // cursor moves to the changed cells would shift the maze a line down.
    {"RunsInAllFourDirections", vt, "", Then::ParkedWritesNothing, allFour},
    {"ConsoleApiPath", api, "", Then::ParkedWritesNothing, allFour},
    {"CtrlLRedrawsTheWholeFrame", vt, "", Then::CtrlLHeals, {typedDown}},
    {"ConsoleApiCtrlL", api, "", Then::CtrlLHeals, {typedDown}},
    {"FocusRegainedRedrawsTheWholeFrame", vt, "", Then::FocusRegainedHeals, {typedDown}},
    {"ConsoleApiFocusRegained", api, "", Then::FocusRegainedHeals, {typedDown}},
};

// Each asks for a whole frame, drawn over the screen as the first one was.
int focusRegains(const std::vector<Step>& steps) {
    int regains = 0;
    for (const Step& step : steps) {
        const std::string injected = step.injected != nullptr ? step.injected : "";
        for (size_t at = injected.find("focus 1"); at != std::string::npos;
             at = injected.find("focus 1", at + 1)) {
            ++regains;
        }
    }
    return regains;
}

class WineConsole : public WineGame, public ::testing::WithParamInterface<ConsoleCase> {};

TEST_P(WineConsole, PlaysAndGivesTheConsoleAndTheScreenBack) {
    const ConsoleCase& c = GetParam();
    const bool escapes = std::string(c.game) == vt;
    ASSERT_NO_FATAL_FAILURE(startProbe(c.game, c.options));
    const std::vector<std::string> screenBefore = screenLines(pane);
    const int historyBefore = historySize(pane);
    std::ofstream(file("go")).close();
    ASSERT_TRUE(waitFor([&] { return !reported(file("report"), "before").empty(); }, 60));
    const std::string before = reported(file("report"), "before");

    if (!c.steps.empty()) {
        ASSERT_TRUE(waitFor([&] { return now().frame; }, 60)) << "no first frame";
        EXPECT_EQ(now().score, 0);
        ASSERT_TRUE(restsAt(start.row, start.column)) << "the player did not come to rest";
        const std::vector<std::string> first = screenLines(pane);
        std::vector<Cell> path = {start};
        for (const Step& step : c.steps) {
            if (step.typed != nullptr) {
                tmux(pane, std::string("send-keys ") + step.typed);
            } else {
                send(step.injected);
            }
            ASSERT_TRUE(restsAt(step.row, step.column))
                << "after " << (step.typed ? step.typed : step.injected) << ", the screen:\n"
                << screenText();
            path.push_back({step.row, step.column});
        }
        const std::vector<std::string> expected = screenAfterRuns(first, 0, path);
        if (!shows(expected)) {
            EXPECT_EQ(screenLines(pane), expected) << "the maze is drawn wrong after the runs";
        }
        readNewCalls(trace);
        checkChangedRectangles(trace.calls, escapes, 80, 24, focusRegains(c.steps));
        if (c.then == Then::ParkedWritesNothing) {
            checkParkedWritesNothing(c.steps.back().typed);
        } else if (c.then != Then::Nothing) {
            checkHeals(c.then == Then::CtrlLHeals, expected);
        }

        send("modes");
        ASSERT_TRUE(waitFor([&] { return !reported(file("report"), "modes").empty(); }));
        const unsigned long playMode = field(reported(file("report"), "modes"), 1);
        EXPECT_EQ(playMode & (lineInput | echoInput | virtualTerminalInput), 0UL)
            << std::hex << playMode;
        // At least 3 s of play, steering back and forth, for the scrollback.
        const auto playedFrom = std::chrono::steady_clock::now();
        const char* const turns[] = {"Left", "Right"};
        int turn = 0;
        waitFor([&] {
            tmux(pane, std::string("send-keys ") + turns[turn++ % 2]);
            return std::chrono::steady_clock::now() - playedFrom >= std::chrono::seconds(3);
        });
        EXPECT_TRUE(now().frame);
        tmux(pane, "send-keys C-c");
    }
    send("finish");
    ASSERT_TRUE(waitFor([&] { return access(file("ended").c_str(), F_OK) == 0; }, 60));
    const std::string after = reported(file("report"), "after");
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(field(after, 1), field(before, 1)) << "input mode: " << before << " / " << after;
    EXPECT_EQ(field(after, 2), field(before, 2)) << "output mode: " << before << " / " << after;
    EXPECT_EQ(field(after, 4), field(before, 4)) << "cursor: " << before << " / " << after;
    EXPECT_EQ(field(after, 6), 0xC000013AUL) << after; // ended by Ctrl-C
    EXPECT_EQ(field(after, 8), 1UL) << "the user's screen buffer is not active again";
    if (escapes) {
        EXPECT_EQ(historySize(pane), historyBefore) << "the game wrote into the scrollback";
        EXPECT_EQ(screenLines(pane), screenBefore) << "the user's screen is not back";
    }
    if (!c.steps.empty()) {
        readNewCalls(trace);
        checkOneWritePerFrame(trace.calls, escapes);
    }
}

INSTANTIATE_TEST_SUITE_P(Wine, WineConsole, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<ConsoleCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
