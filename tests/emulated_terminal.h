// What the screen reader keeps of libvterm and learns from it: private to
// the reader's own files (screen_reader.cpp, screen_looks.cpp).
#pragma once

#include <vterm.h>

#include <string>
#include <vector>

struct EmulatedTerminal {
    VTerm* vterm = nullptr;
    VTermScreen* screen = nullptr;
    bool cursorVisible = true;
    bool alternateScreen = false;
    int mouse = VTERM_PROP_MOUSE_NONE;
    std::string answer;        // what the terminal sent back since it was last cleared
    bool insideUpdate = false; // a synchronized update begun and not yet ended
    std::string carried;       // the last bytes fed, where a mark may begin
    std::vector<std::string> lastLook;
    std::vector<std::string> userScreen;

    EmulatedTerminal() = default;
    EmulatedTerminal(const EmulatedTerminal&) = delete;
    EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;
    ~EmulatedTerminal() {
        if (vterm != nullptr) {
            vterm_free(vterm);
        }
    }
};
