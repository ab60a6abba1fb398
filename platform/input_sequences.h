// The meanings of what a terminal sends, for the key decoder
// (terminal_input.cpp), which puts the bytes together.
#pragma once

#include "terminal_input.h"

#include <string_view>

namespace platform {

// The arrow of a final byte: A up, B down, C right, D left.
bool arrowFromFinal(unsigned char final, Arrow& arrow);

// The letters that steer: h j k l as in vi, w a s d as in games, either case.
bool arrowFromLetter(int letter, Arrow& arrow);

// What a control sequence is, given its parameter and intermediate bytes
// and its final byte.
Input finishControlSequence(std::string_view params, unsigned char final);

} // namespace platform
