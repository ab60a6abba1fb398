// Plays a whole game in a tmux pane by sight, as a player would: reads where
// "@" is and types the arrow that leads to the nearest dot.
#pragma once

#include "tmux_pane.h"

// True once the pane shows a score of 500, within `seconds`.
bool playToWin(const Pane& pane, double seconds);
