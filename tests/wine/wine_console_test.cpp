// The Windows build played under Wine, inside tmux: the console probe runs
// the game in its console and writes into it what a real console would
// deliver; tmux shows what a user would see, and keeps the scrollback.
#include "relay_trace.h"
#include "tmux_pane.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string windowsBuild() {
    const char* build = std::getenv("LABIRINT_WINDOWS_BUILD");
    return build != nullptr && *build != '\0' ? build : LABIRINT_WINDOWS_BUILD_DEFAULT;
}

// One thing done during play, and where the player must then come to rest.
struct Step {
    const char* typed;    // tmux key names, typed into the terminal, or
    const char* injected; // lines for the probe: records written to the console
    int row;
    int column;
};

struct ConsoleCase {
    const char* name;
    const char* game;    // in the Windows build
    const char* options; // for the probe
    bool escapes;        // drawn with escape sequences (not through the console API)
    std::vector<Step> steps;
};

void PrintTo(const ConsoleCase& c, std::ostream* os) {
    *os << c.name;
}

// Console mode bits, as the Windows headers name them.
constexpr unsigned long lineInput = 0x2;
constexpr unsigned long echoInput = 0x4;
constexpr unsigned long virtualTerminalInput = 0x200;

// Virtual-key codes in the probe's commands: VK_DOWN 28, VK_RIGHT 27.
const Step typedDown = {"Down", nullptr, 4, 1};
const Step typedRight = {"Right", nullptr, 4, 26};
const Step heldDown = {nullptr, "key 28 1", 4, 1};
// A console sends no key-up for a key released while another window has
// the focus; the game must not take Down as held for good.
const Step focusLostThenRightTapped = {nullptr, "focus 0\nfocus 1\nkey 27 1\nkey 27 0", 4, 26};

const ConsoleCase cases[] = {
    {"FocusLossFreesAHeldArrow", "labirint.exe", "", true, {heldDown, focusLostThenRightTapped}},
    {"VirtualTerminalInputLeftOn", "labirint.exe", "vt-input", true, {typedDown, typedRight}},
    {"StandardInputFromNul", "labirint.exe", "nul", true, {typedDown, typedRight}},
    {"CtrlCDuringStartUp", "labirint.exe", "ctrl-c-at-start", true, {}},
    {"ConsoleApiPath", "labirint_without_escapes.exe", "", false, {typedDown, typedRight}},
};

// What the probe reported, line by line.
std::vector<std::string> reportLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string reported(const std::string& path, const std::string& word) {
    const std::vector<std::string> lines = reportLines(path);
    const auto found = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.compare(0, word.size() + 1, word + " ") == 0;
    });
    return found != lines.end() ? *found : "";
}

unsigned long field(const std::string& line, size_t index) {
    std::istringstream words(line);
    std::string word;
    for (size_t i = 0; i <= index; ++i) {
        words >> word;
    }
    return std::strtoul(word.c_str(), nullptr, 16);
}

class WineConsole : public ::testing::TestWithParam<ConsoleCase> {
  protected:
    static void SetUpTestSuite() {
        // Wine's relay trace, kept to the calls the console-API build makes.
        ASSERT_EQ(std::system("wine reg add 'HKCU\\Software\\Wine\\Debug' /v RelayFromInclude "
                              "/d labirint_without_escapes.exe /f >/dev/null 2>&1"),
                  0);
    }

    void SetUp() override {
        char pattern[] = "/tmp/labirint-wine-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        ASSERT_EQ(mkfifo((directory + "/commands").c_str(), 0600), 0);
        // Read and write: opening never waits for the probe to open its end.
        commands = open((directory + "/commands").c_str(), O_RDWR);
        ASSERT_GE(commands, 0);
    }
    void TearDown() override {
        stopPane(pane);
        close(commands);
        std::system(("rm -rf " + shellWord(directory)).c_str());
    }

    void send(const std::string& line) const {
        const std::string text = line + "\n";
        ASSERT_EQ(write(commands, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    Seen now() {
        return findFrame(screenLines(pane));
    }

    bool restsAt(int row, int column) {
        // Resting: the same cell on two captures a frame's time apart or more.
        return waitFor([&] {
            const Seen first = now();
            if (first.row != row || first.column != column) {
                return false;
            }
            const auto later = std::chrono::steady_clock::now() + std::chrono::milliseconds(120);
            waitFor([&] { return std::chrono::steady_clock::now() >= later; });
            const Seen second = now();
            return second.row == row && second.column == column;
        });
    }

    std::string file(const char* name) const {
        return directory + "/" + name;
    }

    Pane pane;
    std::string directory;
    int commands = -1;
};

TEST_P(WineConsole, PlaysAndGivesTheConsoleAndTheScreenBack) {
    const ConsoleCase& c = GetParam();
    const std::string build = windowsBuild();
    const std::string relay = file("relay");
    const bool countCalls = !c.escapes;
    std::ostringstream script;
    script << "seq 1 60; touch " << shellWord(file("shown")) << "; while [ ! -e "
           << shellWord(file("go")) << " ]; do sleep 0.02; done; "
           << (countCalls ? "WINEDEBUG=+relay " : "") << "wine "
           << shellWord(build + "/tests/wine/labirint_console_probe.exe") << " "
           << shellWord("Z:" + build + "/" + c.game) << " " << shellWord("Z:" + file("commands"))
           << " " << shellWord("Z:" + file("report")) << " " << c.options
           << (countCalls ? " 2>" + shellWord(relay) : "") << "; touch " << shellWord(file("ended"))
           << "; exec cat";
    ASSERT_TRUE(startPane(pane, script.str()));
    ASSERT_TRUE(waitFor([&] { return access(file("shown").c_str(), F_OK) == 0; }));
    const std::vector<std::string> screenBefore = screenLines(pane);
    const int historyBefore = historySize(pane);
    std::ofstream(file("go")).close();
    ASSERT_TRUE(waitFor([&] { return !reported(file("report"), "before").empty(); }, 60));
    const std::string before = reported(file("report"), "before");

    const bool plays = std::string(c.options).find("ctrl-c-at-start") == std::string::npos;
    if (plays) {
        ASSERT_TRUE(waitFor([&] { return now().frame; }, 60)) << "no first frame";
        EXPECT_EQ(now().score, 0);
        ASSERT_TRUE(restsAt(1, 1)) << "the player did not come to rest at the start";
        const auto playedFrom = std::chrono::steady_clock::now();
        for (const Step& step : c.steps) {
            if (step.typed != nullptr) {
                tmux(pane, std::string("send-keys ") + step.typed);
            } else {
                std::istringstream lines(step.injected);
                for (std::string line; std::getline(lines, line);) {
                    send(line);
                }
            }
            ASSERT_TRUE(restsAt(step.row, step.column))
                << "after " << (step.typed ? step.typed : step.injected);
        }
        send("modes");
        ASSERT_TRUE(waitFor([&] { return !reported(file("report"), "modes").empty(); }));
        const unsigned long playMode = field(reported(file("report"), "modes"), 1);
        EXPECT_EQ(playMode & (lineInput | echoInput | virtualTerminalInput), 0UL)
            << std::hex << playMode;
        // At least 3 s of play, steering back and forth, for the scrollback.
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
    if (c.escapes) {
        EXPECT_EQ(historySize(pane), historyBefore) << "the game wrote into the scrollback";
        EXPECT_EQ(screenLines(pane), screenBefore) << "the user's screen is not back";
    }
    if (countCalls) {
        checkOneWritePerFrame(relay);
    }
}

INSTANTIATE_TEST_SUITE_P(Wine, WineConsole, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<ConsoleCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
