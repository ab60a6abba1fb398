/*
 * Plays the game under Wine in a tmux pane and gives a test the means to steer it and to read what
 * it shows. The test and the pane's script meet in one temporary folder: commands go in through a
 * FIFO, while the relay trace, the terminal's bytes and empty marker files come out. SetUp must
 * have made that folder before startProbe builds its script, and the script then holds the probe
 * back until the test creates "go". Reading goes through seenLines, on which the checks for a
 * position or a whole screen poll until it matches or time runs out.
 */
#include "wine_game.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// A variable that is set but empty counts as unset and gives the default.
std::string windowsBuild() {
    const char* build = std::getenv("LABIRINT_WINDOWS_BUILD");
    return build != nullptr && *build != '\0' ? build : LABIRINT_WINDOWS_BUILD_DEFAULT;
}

} // namespace

void WineGame::SetUp() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/labirint-wine-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = pattern;
    ASSERT_EQ(mkfifo(file("commands").c_str(), 0600), 0);
    // Read and write: opening never waits for the probe to open its end.
    commands = open(file("commands").c_str(), O_RDWR);
    ASSERT_GE(commands, 0);
    trace.path = file("relay");
}

void WineGame::TearDown() {
    // The pane goes first, since its processes still use the files in the folder.
    stopPane(pane);
    close(commands);
    std::system(("rm -rf " + shellWord(directory)).c_str());
}

std::string WineGame::file(const char* name) const {
    return directory + "/" + name;
}

// Adds the last newline itself: "focus 0\nfocus 1" arrives as two full lines. A short write fails
// the test.
void WineGame::send(const std::string& lines) const {
    const std::string text = lines + "\n";
    ASSERT_EQ(write(commands, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

void WineGame::startProbe(const char* game, const char* options, int columns, int lines) {
    const std::string build = windowsBuild();
    std::ostringstream script;
    // The 60 numbered lines overfill a 24-line pane, so there is scrollback to compare later.
    // `options` stays unquoted so that the shell splits "nul stdout-file" into two arguments.
    // Standard error goes to the relay file, off the screen, and the closing cat keeps the pane
    // open after the game ends.
    script << "seq 1 60; touch " << shellWord(file("shown")) << "; while [ ! -e "
           << shellWord(file("go")) << " ]; do sleep 0.02; done; wine "
           << shellWord(build + "/tests/wine/labirint_console_probe.exe") << " "
           << shellWord("Z:" + build + "/" + game) << " " << shellWord("Z:" + file("commands"))
           << " " << shellWord("Z:" + file("report")) << " relay " << options << " 2>"
           << shellWord(file("relay")) << "; touch " << shellWord(file("ended")) << "; exec cat";
    ASSERT_TRUE(startPane(pane, script.str(), columns, lines));
    ASSERT_TRUE(waitFor([&] { return access(file("shown").c_str(), F_OK) == 0; }));
    // Quoted twice: the inner quotes guard the path within the cat command, the outer ones keep
    // that command a single word.
    tmux(pane, "pipe-pane -o " + shellWord("cat >> " + shellWord(file("output"))));
}

std::vector<std::string> WineGame::seenLines() {
    if (framesFile.empty()) {
        return screenLines(pane);
    }
    // Frames follow one another there: the last whole one, its score line
    // last. A line still being written is not yet seen.
    std::ifstream frames(framesFile, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(frames)),
                           std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    constexpr size_t frameLines = 10;
    // Searches backwards for a score line with at least nine lines before it. With 25 lines and
    // scores on the 10th and 20th, it stops at last = 20 and returns the 11th to the 20th.
    for (size_t last = lines.size(); last >= frameLines; --last) {
        if (lines[last - 1].compare(0, 6, "Scor: ") == 0) {
            return {lines.begin() + static_cast<long>(last - frameLines),
                    lines.begin() + static_cast<long>(last)};
        }
    }
    return {};
}

Seen WineGame::now() {
    return findFrame(seenLines());
}

std::string WineGame::screenText() {
    std::string text;
    for (const std::string& line : seenLines()) {
        text += line + "\n";
    }
    return text;
}

bool WineGame::restsAt(int row, int column) {
    // Resting: the same cell on two captures a frame's time apart or more.
    return waitFor([&] {
        const Seen first = now();
        if (first.row != row || first.column != column) {
            return false;
        }
        const auto later = std::chrono::steady_clock::now() + std::chrono::milliseconds(120);
        // Serves as a plain pause, so that a player merely running through the cell has moved on
        // by the second capture.
        waitFor([&] { return std::chrono::steady_clock::now() >= later; });
        const Seen second = now();
        return second.row == row && second.column == column;
    });
}

bool WineGame::shows(const std::vector<std::string>& screen) {
    return waitFor([&] { return seenLines() == screen; }, 10);
}

// Gives -1 while the output file does not exist.
long WineGame::outputBytes() const {
    struct stat status = {};
    return stat(file("output").c_str(), &status) == 0 ? status.st_size : -1;
}

void WineGame::checkParkedWritesNothing(const char* typed) {
    ASSERT_TRUE(waitFor([&] { return readNewCalls(trace), parked(trace); }))
        << "the game against a wall does not wait for a change; its last call: "
        << (trace.calls.empty() ? std::string("none")
                                : trace.calls.back().name + "(" + trace.calls.back().arguments +
                                      (trace.calls.back().returned ? ") returned" : ")"));
    const size_t parkedAt = trace.calls.size();
    const std::vector<std::string> screen = screenLines(pane);
    const int history = historySize(pane);
    const long bytes = outputBytes();
    tmux(pane, std::string("send-keys ") + typed);
    ASSERT_TRUE(waitFor([&] {
        // Without the size check, the wait would end at once on the parked state from before the
        // key.
        return readNewCalls(trace), trace.calls.size() > parkedAt && parked(trace);
    })) << "the game did not wake to the key and wait again";
    for (size_t i = parkedAt; i < trace.calls.size(); ++i) {
        EXPECT_FALSE(isScreenOutput(trace.calls[i]))
            << "drew a frame that changed nothing: " << trace.calls[i].name;
    }
    EXPECT_EQ(outputBytes(), bytes) << "bytes reached the terminal";
    EXPECT_EQ(screenLines(pane), screen);
    EXPECT_EQ(historySize(pane), history);
}

void WineGame::checkHeals(bool ctrlL, const std::vector<std::string>& expected) {
    // Written straight to the pane's terminal, the cursor kept where it was.
    std::string tty = tmux(pane, "display-message -p '#{pane_tty}'");
    tty.erase(tty.find_last_not_of('\n') + 1);
    // The literals are split because "\x1b7" would be read as one longer hex escape. ESC 7 saves
    // the cursor and ESC 8 restores it.
    std::ofstream(tty) << "\x1b"
                          "7\x1b[3;3HXXXXXXXX\x1b[7;10HYYYY\x1b"
                          "8";
    // The scribble must be seen first, or the untouched screen would pass for a healed one.
    ASSERT_TRUE(waitFor([&] { return screenLines(pane) != expected; })) << "not scribbled on";
    if (ctrlL) {
        tmux(pane, "send-keys C-l");
    } else {
        send("focus 0\nfocus 1");
    }
    // Once the wait has failed, comparing again puts the differing lines into the message.
    if (!shows(expected)) {
        EXPECT_EQ(screenLines(pane), expected) << "the frame was not drawn whole again";
    }
}
