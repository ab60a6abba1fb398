// What the console probe reported, a line at a time: "before <input mode>
// <output mode> cursor <visible>", "modes ...", "after ... status <exit
// status> original-buffer <active>".
#pragma once

#include <string>
#include <vector>

std::vector<std::string> reportLines(const std::string& path);
// The first line that starts with `word`, or "".
std::string reported(const std::string& path, const std::string& word);
// The word at `index`, from 0, of `line`, read as hexadecimal.
unsigned long field(const std::string& line, size_t index);
