// Per arrow key: is it down now, and was it pressed since its last query.
// Fed by whatever the platform learns of the keyboard; read by the frame
// loop through platform::keyPressed.
#pragma once

#include "platform.h"

namespace platform {

// A press from a keyboard that reports no releases: it counts once.
void notePress(Key key);

// From a keyboard that reports releases: the key is down (a press or an
// auto-repeat) until noteUp. Going down counts as a press, as above.
void noteDown(Key key);
void noteUp(Key key);

bool queryKey(Key key);
bool isDown(Key key); // as far as releases are reported
// A press not yet taken by a query, of a key that comes, in the order of
// Key, before every key held down: the next poll would take it. A press
// behind a held key waits for that key's release, which is news of its own.
bool pressWaiting();
// Sets `key` to the one the next poll would take: the first, in the order
// of Key, held down or pressed since its last query. False when none would.
bool nextWinner(Key& key);
// For a game waiting for a change, since nextWinner() gave `had` and
// `winner`: true when the next poll would steer otherwise. That is a press
// waiting, or another key winning, as when the arrow that won into a wall is
// released while a later one is still held. A poll that takes no key keeps
// the direction, `winner`'s: the release of the last key held changes
// nothing, and neither does an auto-repeat or the release of a key behind
// the winner.
bool nextPollDiffers(bool had, Key winner);

} // namespace platform
