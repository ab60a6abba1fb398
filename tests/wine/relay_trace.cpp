#include "relay_trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numeric>

namespace {

bool isWait(const TracedCall& call) {
    return call.name == "WaitForSingleObject" || call.name == "Sleep" || call.name == "SleepEx";
}

// "0024:Call KERNEL32.WriteFile(00000030,...) ret=140001e2b" or
// "0024:Ret  KERNEL32.WriteFile() retval=00000001 ret=140001e2b". Calls
// that the system's libraries make while serving one of the game's show up
// between its Call and its Ret: only the outermost are the game's own. A
// thread runs all its life inside BaseThreadInitThunk, which is no call of
// the game's and wraps none.
void takeLine(RelayTrace& trace, const std::string& line) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) {
        return;
    }
    const std::string thread = line.substr(0, colon);
    const bool call = line.compare(colon + 1, 5, "Call ") == 0;
    const bool ret = line.compare(colon + 1, 5, "Ret  ") == 0;
    if ((!call && !ret) || (!trace.thread.empty() && thread != trace.thread)) {
        return;
    }
    if (line.find("BaseThreadInitThunk", colon) != std::string::npos) {
        return;
    }
    int& depth = trace.depths[thread];
    std::vector<TracedCall>& calls = trace.thread.empty() ? trace.threads[thread] : trace.calls;
    if (ret) {
        depth = depth > 0 ? depth - 1 : 0;
        if (depth == 0 && !calls.empty()) {
            calls.back().returned = true;
        }
        return;
    }
    if (depth++ > 0) {
        return;
    }
    const size_t dot = line.find('.', colon);
    const size_t open = line.find('(', colon);
    const size_t close = line.rfind(')');
    if (dot == std::string::npos || open == std::string::npos || close == std::string::npos ||
        open < dot || close < open) {
        calls.push_back({"", "", false}); // a library's entry point, run by the system
        return;
    }
    calls.push_back(
        {line.substr(dot + 1, open - dot - 1), line.substr(open + 1, close - open - 1), false});
    // The first wait is the frame loop's: the game waits on no other thread.
    if (trace.thread.empty() && isWait(calls.back())) {
        trace.thread = thread;
        trace.calls.swap(calls);
        trace.threads.clear();
    }
}

} // namespace

void readNewCalls(RelayTrace& trace) {
    std::ifstream file(trace.path, std::ios::binary);
    file.seekg(trace.offset);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A line still being written waits for the next read.
    const size_t end = text.rfind('\n');
    if (end == std::string::npos) {
        return;
    }
    trace.offset += static_cast<long>(end + 1);
    for (size_t start = 0; start <= end;) {
        const size_t lineEnd = text.find('\n', start);
        takeLine(trace, text.substr(start, lineEnd - start));
        start = lineEnd + 1;
    }
}

bool isScreenOutput(const TracedCall& call) {
    static const char* const outputs[] = {"WriteFile",
                                          "WriteConsoleA",
                                          "WriteConsoleW",
                                          "WriteConsoleOutputA",
                                          "WriteConsoleOutputW",
                                          "WriteConsoleOutputCharacterA",
                                          "WriteConsoleOutputCharacterW",
                                          "FillConsoleOutputCharacterA",
                                          "FillConsoleOutputCharacterW",
                                          "FillConsoleOutputAttribute",
                                          "SetConsoleCursorPosition",
                                          "ScrollConsoleScreenBufferA",
                                          "ScrollConsoleScreenBufferW"};
    return std::any_of(std::begin(outputs), std::end(outputs),
                       [&](const char* output) { return call.name == output; });
}

bool isUntimedWait(const TracedCall& call) {
    return call.name == "WaitForSingleObject" && argument(call, 1) == 0xffffffffUL;
}

bool parked(const RelayTrace& trace) {
    return !trace.calls.empty() && isUntimedWait(trace.calls.back()) &&
           !trace.calls.back().returned;
}

bool heldByFullPipe(const RelayTrace& trace, unsigned long capacity) {
    const unsigned long bytes = std::accumulate(
        trace.calls.begin(), trace.calls.end(), 0UL, [](unsigned long sum, const TracedCall& call) {
            return sum + (call.name == "WriteFile" ? argument(call, 2) : 0);
        });
    return !trace.calls.empty() && trace.calls.back().name == "WriteFile" &&
           !trace.calls.back().returned && bytes > capacity;
}

bool onlyTookInput(const RelayTrace& trace, size_t from) {
    return std::all_of(trace.calls.begin() + static_cast<long>(std::min(from, trace.calls.size())),
                       trace.calls.end(), [](const TracedCall& call) {
                           return call.name == "WaitForSingleObject" ||
                                  call.name == "GetNumberOfConsoleInputEvents" ||
                                  call.name == "ReadConsoleInputW";
                       });
}

unsigned long argument(const TracedCall& call, int index) {
    size_t start = 0;
    for (int i = 0; i < index && start != std::string::npos; ++i) {
        start = call.arguments.find(',', start);
        start = start == std::string::npos ? start : start + 1;
    }
    return start == std::string::npos ? 0
                                      : std::strtoul(call.arguments.c_str() + start, nullptr, 16);
}

bool writtenSize(const TracedCall& call, int& columns, int& lines) {
    if (call.name != "WriteConsoleOutputW") {
        return false;
    }
    // (handle, cells, size, from, region): the size is a COORD passed by
    // value, lines in the high half and columns in the low.
    const unsigned long size = argument(call, 2);
    columns = static_cast<int>(size & 0xffff);
    lines = static_cast<int>((size >> 16) & 0xffff);
    return true;
}

namespace {

// A call that draws no cell, on the escape-sequence path only: begin()
// entering the alternate screen, and before a whole frame the cursor put in
// the window's corner and the sequences for default colours and a hidden
// cursor, fewer bytes than one line of the maze.
bool setsTheTerminal(const TracedCall& call, bool escapes) {
    constexpr unsigned long mazeColumns = 28;
    return escapes && (call.name == "SetConsoleCursorPosition" ||
                       (call.name == "WriteFile" && argument(call, 2) < mazeColumns));
}

bool drawsWhole(const TracedCall& call, int columns, int lines) {
    int width = 0;
    int height = 0;
    return writtenSize(call, width, height) && width == columns && height == lines;
}

} // namespace

void checkOneWritePerFrame(const std::vector<TracedCall>& calls, bool escapes,
                           const std::string& frameWrite, int frames) {
    int writesSinceWait = -1; // -1 until the first wait: begin() is no frame
    int writes = 0;
    for (const TracedCall& call : calls) {
        if (isWait(call)) {
            writesSinceWait = 0;
        } else if (isScreenOutput(call) && writesSinceWait >= 0) {
            if (setsTheTerminal(call, escapes)) {
                EXPECT_EQ(writesSinceWait, 0) << "after the frame: " << call.name;
                continue;
            }
            EXPECT_EQ(call.name, frameWrite) << call.arguments;
            EXPECT_EQ(++writesSinceWait, 1) << "two writes in one frame: " << call.name;
            ++writes;
        }
    }
    EXPECT_GE(writes, frames) << "too few frames traced";
}

void checkChangedRectangles(const std::vector<TracedCall>& calls, bool escapes, int columns,
                            int lines, int redraws) {
    constexpr int mazeColumns = 28;
    constexpr int mazeLines = 10; // with the score
    int wholes = 0;
    int changes = 0;
    int smallest = columns * lines;
    std::vector<std::string> wrong; // writes that are neither
    for (const TracedCall& call : calls) {
        if (!isScreenOutput(call) || setsTheTerminal(call, escapes)) {
            continue;
        }
        if (drawsWhole(call, columns, lines)) {
            ++wholes;
            continue;
        }
        int width = 0;
        int height = 0;
        if (wholes == 0 || !writtenSize(call, width, height) || width > mazeColumns ||
            height > mazeLines) {
            wrong.push_back(call.name + "(" + call.arguments + ")");
            continue;
        }
        smallest = std::min(smallest, width * height);
        ++changes;
    }
    EXPECT_EQ(wholes, 1 + redraws) << "whole frames";
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " writes neither whole frames nor rectangles "
                               << "of changes in the maze, the first: "
                               << (wrong.empty() ? std::string() : wrong.front());
    EXPECT_GT(changes, 0) << "no frame drawn since the first";
    EXPECT_LE(smallest, 2) << "no step drawn as its two cells alone";
}
