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

} // namespace platform
