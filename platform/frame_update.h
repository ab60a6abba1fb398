// How a frame replaces the one before it on a terminal that understands
// escape sequences: drawn from the top left corner over the old one, with
// only what the old one leaves beside or below erased. A whole-screen erase
// would flicker, and many terminals push an erased screen into the
// scrollback.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Sets `bytes` to what turns a screen that shows `previous` (or, when not
// `known`, anything at all) into one that shows `frame`, lines each ending
// in '\n', and `under` on the line below it, all between synchronized-output
// marks, so that terminals that know them show the frame only once whole.
// On a known screen only the cells that differ are sent, each run of them
// after a cursor move, and nothing at all when none does.
// `screenLines`, when known (not 0), keeps a frame as tall as the screen
// from scrolling its first line away.
void composeFrameUpdate(std::string_view previous, bool known, std::string_view frame,
                        std::string_view under, std::string& bytes, int screenLines = 0);

// Sets `bytes` to the whole of `frame`, with `under` (if not empty) on a
// line of its own below it, cut to a screen of `columns` by `lines` (either
// 0 when not known), drawn over whatever the screen shows; and `fitted` to
// the frame as cut, without `under`: what the next frame is compared with.
void composeWholeFrame(std::string_view frame, std::string_view under, int columns, int lines,
                       std::string& fitted, std::string& bytes);

// Sets `fitted` to `frame` cut to a screen of `columns` by `lines` (either 0
// when not known), so that no line wraps and none scrolls off the screen.
void fitFrame(std::string_view frame, int columns, int lines, std::string& fitted);

} // namespace platform
