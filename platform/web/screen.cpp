// The screen in a page: the page's terminal, drawn on as on any terminal,
// with the same frames of changed cells. The game draws on the terminal's
// alternate screen; at the end the won frame is written again on the main
// one, where it stays on the page.
#include "frame_update.h"
#include "platform.h"
#include "web.h"

#include <utility>

namespace platform {
namespace {

const char enterScreen[] = "\x1b[?1049h\x1b[?25l";
const char leaveScreen[] = "\x1b[?1049l";

bool screenShown = false;
bool screenKnown = false;
bool promptShown = false;
bool frameKept = false;
Frame lastFrame;
std::string bytes; // the next write, kept to reuse its memory
Frame fitted;      // the frame cut to the terminal
std::string announced;
std::string line; // the line to announce, kept to reuse its memory

// The terminal's rows are no text to a screen reader: the line under the
// maze (the score, or the too-small notice), and the prompt after it, go to
// the page's live region whenever they change, not on a move that changes
// only the maze.
void announceLastLine(const std::string& frame, const char* prompt) {
    size_t last = frame.size();
    if (last > 0 && frame[last - 1] == '\n') {
        --last;
    }
    // Not found, rfind's npos + 1 is the frame's start.
    const size_t start = last == 0 ? 0 : frame.rfind('\n', last - 1) + 1;
    line.assign(frame, start, last - start);
    if (prompt[0] != '\0') {
        line.append(". ").append(prompt);
    }
    if (line != announced) {
        announced = line;
        web::announce(announced);
    }
}

// The main screen keeps no lines that scroll or are cut away, and the page
// may yet be made smaller and larger again: the kept frame is written from
// the top each time, cut to the terminal, with no line end after its last
// line, which would scroll its first away on a terminal no taller.
void writeKept() {
    fitFrame(lastFrame, web::pageColumns(), web::pageLines(), true, fitted);
    if (!fitted.text.empty()) {
        fitted.text.pop_back();
        fitted.looks.pop_back();
    }
    composeKeptFrame(fitted, bytes);
    bytes.insert(0, "\x1b[H\x1b[2J");
    web::writeToPage(bytes);
}

// The frame and the prompt are cut to the terminal together, so that
// neither wraps in a page made too small for them at the final prompt.
void showPrompt(const Frame& frame, const char* prompt) {
    composeWholeFrame(frame, prompt, web::pageColumns(), web::pageLines(), true, fitted, bytes);
    web::writeToPage(bytes);
    screenKnown = true;
    std::swap(lastFrame, fitted);
    if (!promptShown) {
        promptShown = true;
        // A sleep: this function and its callers are called only directly,
        // as page.cpp says why.
        web::sleepUntilDrawn();
        web::promptDrawn();
    }
}

} // namespace

void web::forgetScreen() {
    screenKnown = false;
}

void web::noteResize() {
    screenKnown = false;
    if (frameKept) {
        writeKept();
    }
}

void begin() {
    web::gameBegun();
    web::startListening();
    web::fitPage();
    web::writeToPage(enterScreen);
    screenShown = true;
    screenKnown = false;
}

void end() {
    if (screenShown) {
        web::writeToPage(leaveScreen);
        screenShown = false;
    }
    web::gameOver();
    web::offerNewGame();
}

void keepLastFrame() {
    frameKept = true;
    writeKept();
}

bool screenHolds(int columns, int lines) {
    return web::pageColumns() >= columns && web::pageLines() >= lines;
}

bool showFrame(const Frame& frame, const char* prompt) {
    announceLastLine(frame.text, prompt == nullptr ? "" : prompt);
    if (prompt != nullptr) {
        showPrompt(frame, prompt);
        return true;
    }
    fitFrame(frame, web::pageColumns(), web::pageLines(), true, fitted);
    composeFrameUpdate(lastFrame, screenKnown, fitted, "", bytes, web::pageLines());
    if (!bytes.empty()) {
        web::writeToPage(bytes);
    }
    screenKnown = true;
    std::swap(lastFrame, fitted);
    return true;
}

} // namespace platform
