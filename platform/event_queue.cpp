#include "event_queue.h"

#include <algorithm>
#include <deque>

namespace platform {
namespace {

// Bounded by what one read of the keyboard can hold: the game takes the
// queue empty before the platform reads again.
std::deque<Event> queued;

bool isKey(const Event& event) {
    return event.kind == EventKind::Pressed || event.kind == EventKind::Repeated ||
           event.kind == EventKind::Released || event.kind == EventKind::Tapped ||
           event.kind == EventKind::OtherKey;
}

} // namespace

void queueEvent(EventKind kind, Arrow arrow) {
    queued.push_back(Event{kind, arrow});
}

bool takeQueuedEvent(Event& event) {
    if (queued.empty()) {
        return false;
    }
    event = queued.front();
    queued.pop_front();
    return true;
}

void dropQueuedKeys() {
    queued.erase(std::remove_if(queued.begin(), queued.end(), isKey), queued.end());
}

} // namespace platform
