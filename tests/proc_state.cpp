/*
 * Each query opens a file under /proc/PID, picks its answer out of the text and lets the file go,
 * so nothing is cached and two calls may see the process at different moments. Counters and the
 * signal mask come from status, the state letter from stat, and the waits from syscall. When a
 * file can't be opened, the query falls back to its own empty answer: 0, -1, false or an empty
 * string.
 */
#include "proc_state.h"

#include <sys/syscall.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string procFile(pid_t pid, const char* name) {
    return "/proc/" + std::to_string(pid) + "/" + name;
}

// A "Name: value" line of /proc/PID/status, or -1.
long statusValue(pid_t pid, const std::string& name) {
    std::ifstream status(procFile(pid, "status"));
    for (std::string line; std::getline(status, line);) {
        // The match starts at the line's first character, so voluntary_ctxt_switches does not find
        // the nonvoluntary line.
        if (line.compare(0, name.size() + 1, name + ":") == 0) {
            return std::stol(line.substr(name.size() + 1));
        }
    }
    return -1;
}

} // namespace

char processState(pid_t pid) {
    FILE* stat = std::fopen(procFile(pid, "stat").c_str(), "r");
    if (stat == nullptr) {
        return 0;
    }
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, stat) != nullptr;
    std::fclose(stat);
    // The program's name may itself hold blanks and parentheses, so the last one counts: "12 (a)
    // b) S 1" gives S.
    const char* afterName = read ? std::strrchr(line, ')') : nullptr;
    return afterName != nullptr && afterName[1] == ' ' ? afterName[2] : '\0';
}

long peakMemoryKiB(pid_t pid) {
    return statusValue(pid, "VmHWM");
}

bool signalBlocked(pid_t pid, int signal) {
    std::ifstream status(procFile(pid, "status"));
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, 7, "SigBlk:") == 0) {
            const std::uint64_t mask = std::stoull(line.substr(7), nullptr, 16);
            // Signal 1 is bit 0: a mask of 2 means signal 2 is blocked.
            return ((mask >> (signal - 1)) & 1U) != 0;
        }
    }
    return false;
}

long contextSwitches(pid_t pid) {
    const long voluntary = statusValue(pid, "voluntary_ctxt_switches");
    const long involuntary = statusValue(pid, "nonvoluntary_ctxt_switches");
    return voluntary < 0 || involuntary < 0 ? -1 : voluntary + involuntary;
}

// /proc/PID/syscall holds the number of the system call a blocked process
// is in, then its six arguments in hex; "running" while it runs.
bool inUntimedWait(pid_t pid) {
    std::ifstream file(procFile(pid, "syscall"));
    long number = -1;
    std::uint64_t arguments[6] = {};
    file >> number >> std::hex;
    for (std::uint64_t& argument : arguments) {
        file >> argument;
    }
    // "running" already fails as a number, and a line with fewer than six arguments fails later;
    // both mean no wait.
    if (!file) {
        return false;
    }
    switch (number) {
#ifdef SYS_select // not on every architecture: arm64 has only pselect6
    case SYS_select:
#endif
    case SYS_pselect6:
        return arguments[4] == 0; // the timeout
    case SYS_ppoll:
        return arguments[2] == 0;
#ifdef SYS_poll
    case SYS_poll: // an int, negative for no timeout
        return static_cast<std::int32_t>(arguments[2] & 0xffffffffU) < 0;
#endif
    default:
        return false;
    }
}

long systemCallNumber(pid_t pid) {
    std::ifstream file(procFile(pid, "syscall"));
    long number = -1;
    file >> number;
    return file ? number : -1;
}

std::string currentSystemCall(pid_t pid) {
    std::ifstream file(procFile(pid, "syscall"));
    std::string line;
    std::getline(file, line);
    return line;
}
