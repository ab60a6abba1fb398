// How a frame replaces the one before it on a terminal that understands
// escape sequences: drawn from the top left corner over the old one, with
// only what the old one leaves beside or below erased. A whole-screen erase
// would flicker, and many terminals push an erased screen into the
// scrollback.
//
// Between two writes the terminal is left in its own look: every write
// that changes the look changes it back before it ends, so a write cut
// short, a stop or a kill never leaves the game's colours to the shell.
#pragma once

#include "platform.h"

#include <string>
#include <string_view>

namespace platform {

// Sets `bytes` to what turns a screen that shows `previous` (or, when not
// `known`, anything at all) into one that shows `frame` and `under` on the
// line below it, all between synchronized-output marks, so that terminals
// that know them show the frame only once whole. On a known screen only the
// cells that differ, in glyph or in look, are sent, each run of them after
// a cursor move, and nothing at all when none does. A look is sent only
// where it changes along the way.
// `screenLines`, when known (not 0), keeps a frame as tall as the screen
// from scrolling its first line away.
void composeFrameUpdate(const Frame& previous, bool known, const Frame& frame,
                        std::string_view under, std::string& bytes, int screenLines = 0);

// Sets `bytes` to the whole of `frame`, with `under` (if not empty) on a
// line of its own below it, cut to a screen of `columns` by `lines` (either
// 0 when not known), drawn over whatever the screen shows; and `fitted` to
// the frame as cut, without `under`: what the next frame is compared with.
// Without `colour`, every cell is in the terminal's own look.
void composeWholeFrame(const Frame& frame, std::string_view under, int columns, int lines,
                       bool colour, Frame& fitted, std::string& bytes);

// Sets `fitted` to `frame` cut to a screen of `columns` by `lines` (either 0
// when not known), so that no line wraps and none scrolls off the screen.
// Without `colour`, every cell is in the terminal's own look.
void fitFrame(const Frame& frame, int columns, int lines, bool colour, Frame& fitted);

// Whether frames show their looks, by what the environment says: not where
// the user asks for no colour (NO_COLOR set and not empty, as no-color.org
// has it), nor where TERM (null when there is none) names a terminal
// without colour: one of DEC's VT terminals ("vt" and a digit: vt100,
// vt220), or a monochrome entry ("-m" or "-mono" at the end), unless its
// name says "color".
bool colourWanted(const char* noColour, const char* terminal);

// Sets `bytes` to `frame`'s text with its looks, to be printed where the
// shell goes on after it: it ends in the terminal's own look. A frame all in
// that look is its text alone.
void composeKeptFrame(const Frame& frame, std::string& bytes);

} // namespace platform
