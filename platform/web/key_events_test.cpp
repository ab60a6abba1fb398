// What the page's key events queue for the game, and which the page keeps
// from the browser, step by step from a game with no key held.
#include "event_queue.h"
#include "web.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using platform::Event;
using platform::EventKind;

// One thing that happens on the page: a key event ("down", "repeat", "up",
// with "ctrl+" when Alt, Ctrl or Meta is held), the focus lost ("lost"), a
// touch answering ("touch"), or the game reaching the prompt ("prompt") or
// its end ("over"). Then whether the page keeps the key from the browser,
// and what the game is given.
struct Step {
    // Matched word for word in play().
    const char* happens;
    // Must never be null: the trace joins it to a string, and takeKey() compares it with strcmp.
    // Steps that are no key give "".
    const char* key;
    // False for every step that is no key, since play() returns false for those.
    bool kept;
    // The exact text queuedEvents() builds for this step alone, such as "Pressed Up"; "" means
    // that nothing was queued.
    const char* queued;
    // An empty string is not the same as null: it sends an event with no code, which can match the
    // answer by name only.
    const char* code = nullptr; // KeyboardEvent.code; null: the same as key
};

// The steps share one state, so each expectation depends on the steps before it.
struct Case {
    const char* name;
    std::vector<Step> steps;
};

// Empties the queue as it reads, so each call tells only what was queued since the last one. Two
// events would read "Pressed Up, Released Up".
std::string queuedEvents() {
    // Indexed by the numeric value of EventKind, so the names must keep the enum's order and cover
    // each of its values.
    const char* const kinds[] = {"TimeUp",   "Pressed", "Repeated", "Released",  "Tapped",
                                 "OtherKey", "Redraw",  "KeysLost", "InputEnded"};
    // Indexed by Arrow in the same way.
    const char* const arrows[] = {"Up", "Down", "Left", "Right"};
    std::string text;
    Event event;
    while (platform::takeQueuedEvent(event)) {
        text.append(text.empty() ? "" : ", ").append(kinds[static_cast<int>(event.kind)]);
        // The other kinds are reported without an arrow, so the one they carry means nothing and
        // is left out.
        const bool hasArrow = event.kind == EventKind::Pressed ||
                              event.kind == EventKind::Repeated ||
                              event.kind == EventKind::Released || event.kind == EventKind::Tapped;
        if (hasArrow) {
            text.append(" ").append(arrows[static_cast<int>(event.arrow)]);
        }
    }
    return text;
}

// Returns whether the page kept the key; false for what is no key.
bool play(const Step& step) {
    // A std::string, so that == below compares the text and not two pointers.
    const std::string happens = step.happens;
    if (happens == "lost") {
        platform::web::keysLost();
        return false;
    }
    if (happens == "touch") {
        platform::web::answerByTouch();
        return false;
    }
    // Calls awaitAnswer() itself, not promptDrawn(), so nothing is dropped from the queue here.
    if (happens == "prompt") {
        platform::web::awaitAnswer();
        return false;
    }
    // From here on reportToGame() queues nothing until the next gameBegun(), though takeKey()
    // still tracks held keys and the answer.
    if (happens == "over") {
        platform::web::gameOver();
        return false;
    }
    // Searching back from position 0 can match only at the start: "ctrl+up" is modified and leaves
    // "up" as its type.
    const bool modified = happens.rfind("ctrl+", 0) == 0;
    const std::string type = modified ? happens.substr(std::strlen("ctrl+")) : happens;
    // Whatever is not "up" goes in as a press, so "repeat" sets both down and repeat, as a browser
    // does for a key held on.
    const platform::web::PageKey event = {
        type != "up",     step.key, step.code == nullptr ? step.key : step.code,
        type == "repeat", modified,
    };
    return platform::web::takeKey(event);
}

// The stage, the held keys and the remembered answer are globals that outlive a case, so each case
// must first reset them.
void playFromAFreshGame(const Case& played) {
    platform::web::gameBegun();
    platform::web::keysLost();
    // Comes last: with the stage back at Playing, keysLost() has just queued a KeysLost, which
    // would otherwise show up in the first step.
    queuedEvents();
    for (size_t i = 0; i < played.steps.size(); ++i) {
        const Step& step = played.steps[i];
        SCOPED_TRACE(std::string(played.name) + ", step " + std::to_string(i + 1) + ": " +
                     step.happens + " " + step.key);
        // Must run before the queue is read, since it does the queueing. EXPECT lets the remaining
        // steps run after a mismatch.
        EXPECT_EQ(play(step), step.kept);
        EXPECT_EQ(queuedEvents(), step.queued);
    }
}

// With k and ArrowUp both down, letting k go is kept but queues nothing, as arrowHeld() still
// finds ArrowUp. Ctrl with a returns before held is set, so the later plain release of a finds
// nothing to take. After the focus is lost, a repeat of l is reported as Repeated yet marks l
// held, which is why its release is then kept and queued.
const Case playing[] = {
    {"an arrow held on, then let go",
     {{"down", "ArrowUp", true, "Pressed Up"},
      {"repeat", "ArrowUp", true, "Repeated Up"},
      {"up", "ArrowUp", true, "Released Up"}}},
    {"letters are their arrows",
     {{"down", "h", true, "Pressed Left"},
      {"up", "h", true, "Released Left"},
      {"down", "s", true, "Pressed Down"},
      {"repeat", "s", true, "Repeated Down"},
      {"up", "s", true, "Released Down"}}},
    {"a capital let go as its small letter, Shift released first",
     {{"down", "Shift", false, ""},
      {"down", "D", true, "Pressed Right"},
      {"up", "Shift", false, ""},
      {"up", "d", true, "Released Right"}}},
    {"a letter let go while its arrow is held releases nothing",
     {{"down", "ArrowUp", true, "Pressed Up"},
      {"down", "k", true, "Pressed Up"},
      {"up", "k", true, ""},
      {"up", "ArrowUp", true, "Released Up"}}},
    {"Ctrl with a letter is the browser's, its release too: the arrow held stays down",
     {{"down", "ArrowLeft", true, "Pressed Left"},
      {"ctrl+down", "a", false, ""},
      {"up", "a", false, ""},
      {"ctrl+down", "ArrowRight", false, ""},
      {"ctrl+up", "ArrowRight", false, ""},
      {"up", "ArrowLeft", true, "Released Left"}}},
    {"an arrow pressed before Ctrl is released to the game",
     {{"down", "j", true, "Pressed Down"}, {"ctrl+up", "j", true, "Released Down"}}},
    {"pressed again with no release between: held on",
     {{"down", "ArrowDown", true, "Pressed Down"},
      {"down", "ArrowDown", true, "Repeated Down"},
      {"up", "ArrowDown", true, "Released Down"}}},
    {"the focus lost: held keys forgotten, a repeat after it finds them up",
     {{"down", "ArrowRight", true, "Pressed Right"},
      {"lost", "", false, "KeysLost"},
      {"up", "ArrowRight", false, ""},
      {"down", "l", true, "Pressed Right"},
      {"lost", "", false, "KeysLost"},
      {"repeat", "l", true, "Repeated Right"},
      {"up", "l", true, "Released Right"}}},
    {"another key counts once per press; modifiers alone, Tab and F5 not at all",
     {{"down", "Enter", false, "OtherKey"},
      {"repeat", "Enter", false, ""},
      {"up", "Enter", false, ""},
      {"down", "Control", false, ""},
      {"down", "Tab", false, ""},
      {"down", "F5", false, ""},
      {"ctrl+down", "r", false, ""},
      {"down", "x", false, "OtherKey"}}},
};

// No case here reaches the prompt, so no answer is ever remembered and only steering keys are
// kept.
TEST(PageKeys, WhilePlayingQueueWhatTheyMean) {
    for (const Case& played : playing) {
        playFromAFreshGame(played);
    }
}

// The answering key, held on or repeated, and its release, are kept from
// the page: the New game button it focuses would take them.
const Case prompting[] = {
    {"a key held since the win, Shift, Tab and Ctrl+R answer nothing; Enter does",
     {{"down", "ArrowUp", true, "Pressed Up"},
      {"prompt", "", false, ""},
      {"repeat", "ArrowUp", true, "Repeated Up"},
      {"down", "Shift", false, ""},
      {"down", "Tab", false, ""},
      {"ctrl+down", "r", false, ""},
      {"down", "Enter", true, "OtherKey"},
      {"over", "", false, ""},
      {"repeat", "Enter", true, ""},
      {"repeat", "Enter", true, ""},
      {"up", "Enter", true, ""},
      {"down", "Enter", false, ""},
      {"up", "ArrowUp", true, ""}}},
    {"an answer with no code is known by its name",
     {{"prompt", "", false, ""},
      {"down", "Enter", true, "OtherKey", ""},
      {"over", "", false, ""},
      {"repeat", "Enter", true, "", ""},
      {"up", "Enter", true, "", ""}}},
    {"a letter answers as any key; the next key is the page's",
     {{"prompt", "", false, ""},
      {"down", "w", true, "Pressed Up"},
      {"down", " ", false, "OtherKey"},
      {"over", "", false, ""},
      {"up", "w", true, ""},
      {"up", " ", false, ""}}},
    {"the answer pressed again with no release between: its release went elsewhere",
     {{"prompt", "", false, ""},
      {"down", "Enter", true, "OtherKey"},
      {"over", "", false, ""},
      {"down", "Enter", false, ""},
      {"up", "Enter", false, ""}}},
    {"the focus lost after the answer: its repeats are the page's",
     {{"prompt", "", false, ""},
      {"down", "Enter", true, "OtherKey"},
      {"over", "", false, ""},
      {"lost", "", false, ""},
      {"repeat", "Enter", false, ""}}},
    {"a touch answered: no key does",
     {{"prompt", "", false, ""},
      {"touch", "", false, "OtherKey"},
      {"touch", "", false, ""},
      {"down", "Enter", false, "OtherKey"}}},
};

// A repeat cannot answer, so ArrowUp held since before leaves the prompt waiting for Enter. After
// "over" the queue stays empty, but Enter's repeats and release are still kept, and so is the
// release of ArrowUp. A second plain press of Enter first forgets the answer, so it goes to the
// page. Once w has answered, a space still queues OtherKey but is not kept.
TEST(PageKeys, AtThePromptTheFirstKeyAnswersAndIsKeptUntilReleased) {
    for (const Case& played : prompting) {
        playFromAFreshGame(played);
    }
}

} // namespace
