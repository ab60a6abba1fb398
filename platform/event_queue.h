// The events a platform has learned and the game has not yet taken, in the
// order they happened. Its reader of the keyboard queues them; nextEvent()
// hands them out, the oldest first. Never touched from a signal handler.
#pragma once

#include "platform.h"

namespace platform {

void queueEvent(EventKind kind, Arrow arrow = Arrow::Up);
// False when none is queued.
bool takeQueuedEvent(Event& event);
// Drops the queued key events (arrows and other keys); the rest stay.
void dropQueuedKeys();

} // namespace platform
