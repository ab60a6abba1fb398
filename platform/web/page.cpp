// The calls into the page: its terminal (xterm.js), which the page makes
// and fits to its box before the game starts, and the promise the game
// sleeps on until the page has news for it or the wait's limit passes.
#include "web.h"

#include <emscripten.h>

namespace {

// The bytes go as they are: the terminal decodes UTF-8 itself.
EM_JS(void, writeBytes, (const char* bytes, int count),
      { Module.terminal.write(HEAPU8.slice(bytes, bytes + count)); });
EM_JS(int, terminalColumns, (), { return Module.terminal.cols; });
EM_JS(int, terminalRows, (), { return Module.terminal.rows; });
EM_JS(void, fitTerminal, (), { Module.fitTerminal(); });
EM_JS(void, gameEnded, (), { Module.offerNewGame(); });
EM_JS(void, announceText, (const char* text), { Module.announce(UTF8ToString(text)); });

// Settled by wakeSleeper(), or by a timer when there is a limit; with
// none (a negative limit), nothing runs until a page event comes.
EM_ASYNC_JS(void, sleepOnPromise, (int milliseconds), {
    // A timer's id is never 0. No strict comparisons in here: clang-format
    // splits them.
    var timer = 0;
    await new Promise(function(resolve) {
        Module.wakeSleeper = resolve;
        if (milliseconds >= 0) {
            timer = setTimeout(resolve, milliseconds);
        }
    });
    Module.wakeSleeper = null;
    if (timer) {
        clearTimeout(timer);
    }
});
EM_JS(void, wakeSleeper, (), {
    var wake = Module.wakeSleeper;
    Module.wakeSleeper = null;
    if (wake) {
        wake();
    }
});

// The terminal parses what it is given in a task of its own, then draws it
// in the next animation frame, before this one's callback: once both have
// run, the page shows all that was written.
EM_ASYNC_JS(void, sleepUntilRendered, (), {
    await new Promise(function(resolve) { Module.terminal.write("", resolve); });
    await new Promise(function(resolve) { requestAnimationFrame(function() { resolve(); }); });
});

bool ended = false;
// The terminal's size changes only when fitPage() fits it: learned there,
// not asked of the page on every frame.
int columns = 0;
int lines = 0;

} // namespace

namespace platform::web {

void writeToPage(const std::string& bytes) {
    writeBytes(bytes.data(), static_cast<int>(bytes.size()));
}

int pageColumns() {
    return columns;
}

int pageLines() {
    return lines;
}

void fitPage() {
    fitTerminal();
    columns = terminalColumns();
    lines = terminalRows();
}

void offerNewGame() {
    if (!ended) {
        ended = true;
        gameEnded();
    }
}

// The two sleeps unwind the game to the browser's event loop and rewind it
// on the wake (Asyncify). Built with -sASYNCIFY_IGNORE_INDIRECT, Asyncify
// saves and restores only what it reaches through direct calls: every
// function on the way from main() to here (the frame loop's waits,
// nextEvent(), showFrame() with the prompt) must call the next directly,
// never through a function pointer, a virtual function or a std::function,
// or the wake returns into a stack that was never saved.
//
// A wake while the game is not asleep is lost, and need not be kept: the
// game takes what is queued before each sleep, and the page's events run
// only while it sleeps.
void sleepUntilWoken(int milliseconds) {
    sleepOnPromise(milliseconds);
}

void wakeGame() {
    wakeSleeper();
}

void sleepUntilDrawn() {
    sleepUntilRendered();
}

void announce(const std::string& line) {
    announceText(line.c_str());
}

} // namespace platform::web
