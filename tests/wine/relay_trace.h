// Wine's relay trace of the game's own calls (WINEDEBUG=+relay, kept to the
// game's module by RelayFromInclude), read for how the game draws.
#pragma once

#include <string>

// Between two pauses the game draws one frame, and that must be a single
// WriteConsoleOutputW; at least `frames` of them must be in the trace.
void checkOneWritePerFrame(const std::string& path, int frames = 20);
