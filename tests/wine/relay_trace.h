// Wine's relay trace of the game's calls (the probe's `relay` option), read
// while the game is still writing it, for how and when the game draws.
#pragma once

#include <map>
#include <string>
#include <vector>

struct TracedCall {
    std::string name;      // without its module: "WriteConsoleOutputW"
    std::string arguments; // as traced, between the parentheses
    bool returned = false;
};

struct RelayTrace {
    std::string path;
    long offset = 0;               // how much of the file has been read
    std::string thread;            // the frame loop's, once known
    std::vector<TracedCall> calls; // the frame loop's, in order
    // Until then, every thread's calls.
    std::map<std::string, std::vector<TracedCall>> threads;
    std::map<std::string, int> depths; // of calls under way, by thread
};

// Takes in the whole lines added to the trace since the last read.
void readNewCalls(RelayTrace& trace);

bool isScreenOutput(const TracedCall& call);
// A wait on the console input with no timeout: the game waits for a change.
bool isUntimedWait(const TracedCall& call);
// The game is waiting for a change: its last call is such a wait, not over.
bool parked(const RelayTrace& trace);

// The game is held in a write to a pipe of `capacity` bytes that nobody
// reads: its last call is a WriteFile not returned, and the bytes of all its
// writes so far do not fit.
bool heldByFullPipe(const RelayTrace& trace, unsigned long capacity);

// Since call `from`, the game has only waited for input and taken it in:
// its frame loop did not wake.
bool onlyTookInput(const RelayTrace& trace, size_t from);

// The call's argument at `index`, from 0, read as hexadecimal.
unsigned long argument(const TracedCall& call, int index);
// The columns and lines of the rectangle a WriteConsoleOutputW wrote.
bool writtenSize(const TracedCall& call, int& columns, int& lines);

// Between two waits the game draws at most one frame, in one call of
// `frameWrite`: WriteConsoleOutputW on the console, on both paths, or
// WriteFile where frames follow one another in a file. With escape
// sequences, before a whole one, the cursor put in the corner and a short
// write that sets colours and cursor. At least `frames` of them must be in
// the trace.
void checkOneWritePerFrame(const std::vector<TracedCall>& calls, bool escapes,
                           const std::string& frameWrite, int frames);

// A game played in straight runs: its first frame is drawn whole, as one
// write of the whole `columns` by `lines` window through the console API,
// and so are `redraws` more, asked for; every other one only where it
// changed: a rectangle inside the maze, the smallest no more than the two
// cells of one step. With escape sequences, nothing else but what
// checkOneWritePerFrame allows.
void checkChangedRectangles(const std::vector<TracedCall>& calls, bool escapes, int columns,
                            int lines, int redraws);
