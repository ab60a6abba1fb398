// The phases of the Wine console cases that follow a game through more than
// runs: a second game in the same console, held keys handing the run over,
// keys that must not wake a waiting game, and colours another program left
// on the terminal.
#include "wine_console.h"

#include "probe_report.h"
#include "steering.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

const Cell start = {1, 1};
constexpr int eastmost = 26; // the last cell of row 1 before its wall

// Virtual-key codes in the probe's commands.
const char* const rightDown = "key 27 1";
const char* const rightUp = "key 27 0";
const char* const upDown = "key 26 1";
const char* const upUp = "key 26 0";

} // namespace

void WineConsole::winAndStartAgain() {
    ASSERT_TRUE(waitFor([&] { return now().frame; }, 60)) << "no first frame";
    ASSERT_TRUE(playToWin(pane, 180)) << "the first game is not won:\n" << screenText();
    ASSERT_TRUE(waitFor([&] {
        return screenText().find("Apasa orice tasta...") != std::string::npos;
    })) << "no final prompt:\n"
        << screenText();
    send("key 20 1\nkey 20 0"); // Space
    send("exited");
    ASSERT_TRUE(waitFor([&] { return !reported(file("report"), "exited").empty(); }, 60));
    EXPECT_EQ(field(reported(file("report"), "exited"), 1), 0UL) << "the first game's status";
    // The trace from here on is the second game's alone.
    readNewCalls(trace);
    RelayTrace second;
    second.path = trace.path;
    second.offset = trace.offset;
    trace = second;
    // The user's screen now holds the first game's last frame.
    screenBefore = screenLines(pane);
    historyBefore = historySize(pane);
    send("again");
    ASSERT_TRUE(waitFor([&] { return now().score == 0; }, 60))
        << "the second game shows no first frame:\n"
        << screenText();
}

void WineConsole::checkReleaseWakes() {
    ASSERT_TRUE(waitFor([&] { return now().frame; }, 60)) << "no first frame";
    ASSERT_TRUE(restsAt(start.row, start.column));
    const std::vector<std::string> first = seenLines();
    send(rightDown);
    ASSERT_TRUE(waitFor([&] { return now().column > start.column; })) << "Right held: no run";
    send(upDown); // Up comes first in the poll: it wins, into the wall
    ASSERT_TRUE(waitFor([&] { return readNewCalls(trace), parked(trace); }))
        << "Up held into the wall: the game does not wait";
    const Seen stood = now();
    ASSERT_EQ(stood.row, start.row);
    ASSERT_LT(stood.column, eastmost) << "the run reached the wall before Up was held down";
    ASSERT_TRUE(restsAt(stood.row, stood.column));

    send(upUp);
    ASSERT_TRUE(restsAt(start.row, eastmost))
        << "Up released while Right is held: the player stays at column " << stood.column << ":\n"
        << screenText();
    const std::vector<std::string> expected =
        screenAfterRuns(first, 0, {start, {start.row, eastmost}});
    if (!shows(expected)) {
        EXPECT_EQ(seenLines(), expected) << "the maze is drawn wrong after the run";
    }

    // Up wins into the wall again; Right's release behind it changes
    // nothing, and the frame loop sleeps on.
    readNewCalls(trace);
    const size_t beforeUp = trace.calls.size();
    send(upDown);
    ASSERT_TRUE(waitFor(
        [&] { return readNewCalls(trace), trace.calls.size() > beforeUp && parked(trace); }));
    const size_t from = trace.calls.size();
    send(rightUp);
    ASSERT_TRUE(waitFor([&] {
        readNewCalls(trace);
        return (trace.calls.size() > from + 1 && parked(trace)) || !onlyTookInput(trace, from);
    })) << "the game did not take in Right's release";
    EXPECT_TRUE(onlyTookInput(trace, from)) << "a release behind the winner woke the frame loop";
    send(upUp);
}

void WineConsole::sendToWaitingGame(const std::string& records, const char* what) {
    readNewCalls(trace);
    const size_t from = trace.calls.size();
    send(records + "\ndrained");
    ++drains;
    ASSERT_TRUE(waitFor([&] {
        const std::vector<std::string> lines = reportLines(file("report"));
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), "drained")) >= drains;
    })) << "the game did not read "
        << what;
    ASSERT_TRUE(waitFor([&] {
        readNewCalls(trace);
        return (trace.calls.size() > from && parked(trace)) || !onlyTookInput(trace, from);
    })) << "the game did not wait again after "
        << what;
    ASSERT_TRUE(onlyTookInput(trace, from)) << what << " woke the frame loop";
}

void WineConsole::checkModifiersIgnored() {
    ASSERT_TRUE(waitFor([&] {
        return screenText().find("Apasa orice tasta...") != std::string::npos;
    })) << "no final prompt:\n"
        << screenText();
    ASSERT_TRUE(waitFor([&] { return readNewCalls(trace), parked(trace); }))
        << "the game does not wait for a key";
    // Shift, Ctrl, Alt, Caps Lock, the Windows keys, Num Lock, Scroll Lock,
    // then left and right Shift, Ctrl and Alt: pressed and released.
    const char* const modifiers[] = {"10", "11", "12", "14", "5b", "5c", "90",
                                     "91", "a0", "a1", "a2", "a3", "a4", "a5"};
    std::string records;
    for (const char* code : modifiers) {
        records += std::string("key ") + code + " 1\nkey " + code + " 0\n";
    }
    records.pop_back();
    ASSERT_NO_FATAL_FAILURE(sendToWaitingGame(records, "a modifier alone at the final prompt"));
}

void WineConsole::checkColoursRepaired(const std::vector<std::string>& expected) {
    // The pane's cells with their colours, as the game draws them.
    const std::string coloured = tmux(pane, "capture-pane -p -e");
    // Written straight to the pane's terminal, as another program would,
    // and left on: red, reversed, and the cursor shown.
    std::string tty = tmux(pane, "display-message -p '#{pane_tty}'");
    tty.erase(tty.find_last_not_of('\n') + 1);
    std::ofstream(tty) << "\x1b[31;7m\x1b[?25h";
    const auto cursorShown = [&] {
        return tmux(pane, "display-message -p '#{cursor_flag}'") == "1\n";
    };
    ASSERT_TRUE(waitFor(cursorShown)) << "the cursor is not shown";
    tmux(pane, "send-keys C-l");
    if (!shows(expected)) {
        EXPECT_EQ(screenLines(pane), expected) << "the frame was not drawn whole again";
    }
    // Neither red nor reversed: every cell in the colours it had before.
    const auto repaired = [&] { return tmux(pane, "capture-pane -p -e") == coloured; };
    EXPECT_TRUE(waitFor(repaired, 10)) << "in other colours after Ctrl-L:\n"
                                       << tmux(pane, "capture-pane -p -e") << "\nnot\n"
                                       << coloured;
    EXPECT_FALSE(cursorShown()) << "the cursor shows after Ctrl-L";
}
