/*
 * Reads the report from the file anew at each call, so lines the probe has added since are seen,
 * and picks single lines and hexadecimal fields out of it.
 */
#include "probe_report.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

std::vector<std::string> reportLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string reported(const std::string& path, const std::string& word) {
    const std::vector<std::string> lines = reportLines(path);
    const auto found = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        // The space belongs to the match: "end" does not find "ended never", nor "started" a line
        // of that word alone.
        return line.compare(0, word.size() + 1, word + " ") == 0;
    });
    return found != lines.end() ? *found : "";
}

unsigned long field(const std::string& line, size_t index) {
    std::istringstream words(line);
    std::string word;
    for (size_t i = 0; i <= index; ++i) {
        words >> word;
    }
    return std::strtoul(word.c_str(), nullptr, 16);
}
