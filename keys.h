// The arrows as the frame loop sees them, and its waits. What the platform
// reports (platform::nextEvent) becomes, per arrow, "down now" and "pressed
// since the last poll"; the poll takes them in the game's order, and the
// waits take events until what they wait for has come.
#pragma once

#include "platform.h"

// Takes in one event: an arrow's press, repeat, release or tap, or the
// keys lost (every arrow held or pressed is forgotten).
void iaEveniment(const platform::Event& eveniment);

// The poll: Up, Down, Left, Right, in that order, the first down or pressed
// since its last poll wins and is set in `sageata`. The press of the winner
// is taken; a later arrow keeps its press for a later poll. False when none
// is.
bool citesteSageata(platform::Arrow& sageata);

// True when the next poll would take a press not yet taken: one of an arrow
// that comes, in the poll's order, before every arrow held down.
bool tastaAsteapta();

// Forgets every arrow pressed or held so far.
void uitaTastele();

// The pause after a frame: takes events until `milisecunde` have passed.
void pauza(int milisecunde);

// What a game that starts to wait for a change remembers of the keys: the
// arrow the next poll would take, if any.
struct Asteptare {
    bool aveaCastigator = false;
    platform::Arrow castigator = platform::Arrow::Up;
};
Asteptare incepeAsteptarea();

// Takes in `eveniment` for a game waiting since `asteptare`: true when the
// wait ends, since the next poll would steer otherwise (a press not yet
// taken before every arrow held, or another arrow winning, as when the one
// that won into a wall is released while a later one is held) or the screen
// is to be drawn again. A poll that takes nothing keeps the direction: the
// release of the last arrow held changes nothing, and neither does a repeat
// or the release of an arrow behind the winner.
bool iaEvenimentInAsteptare(const Asteptare& asteptare, const platform::Event& eveniment);

// The wait of a game that cannot change by itself (against a wall, or held
// by a screen too small): takes events, at no cost, until one changes what
// the next poll would do or asks for the screen to be drawn again (as
// iaEvenimentInAsteptare says). False when nothing can change any more: no key will ever come.
bool asteaptaSchimbare();

// The wait at the final prompt: takes events until another key is pressed
// (any key, an arrow too, but no repeat of one held) or no key can come;
// `Redesenare` when the prompt is to be shown again first.
enum class Raspuns { Tasta, Redesenare };
Raspuns asteaptaRaspuns();
