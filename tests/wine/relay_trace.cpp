#include "relay_trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

bool isPause(const std::string& call) {
    return call == "WaitForSingleObject" || call == "Sleep" || call == "SleepEx";
}

bool isScreenOutput(const std::string& call) {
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
                       [&](const char* output) { return call == output; });
}

} // namespace

void checkOneWritePerFrame(const std::string& path, int frames) {
    std::ifstream trace(path);
    std::string thread;        // the frame loop's
    int writesSincePause = -1; // -1 until the first pause: begin() is no frame
    int writes = 0;
    for (std::string line; std::getline(trace, line);) {
        const size_t call = line.find(":Call ");
        if (call == std::string::npos) {
            continue;
        }
        const size_t dot = line.find('.', call);
        const size_t paren = line.find('(', call);
        if (dot == std::string::npos || paren == std::string::npos || paren < dot) {
            continue;
        }
        const std::string name = line.substr(dot + 1, paren - dot - 1);
        if (thread.empty() && isPause(name)) {
            thread = line.substr(0, call);
        }
        if (thread.empty() || line.compare(0, call, thread) != 0) {
            continue;
        }
        if (isPause(name)) {
            writesSincePause = 0;
        } else if (isScreenOutput(name) && writesSincePause >= 0) {
            EXPECT_EQ(name, "WriteConsoleOutputW") << line;
            EXPECT_EQ(++writesSincePause, 1) << "two writes in one frame: " << line;
            ++writes;
        }
    }
    EXPECT_GE(writes, frames) << "too few frames traced in " << path;
}
