#include "event_queue.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace platform {
namespace {

// Taken from the front, and emptied, not freed, once all are taken: after
// the largest burst so far, queueing allocates nothing. The platforms read
// again only once the game has taken the queue empty, so a burst is what
// one read can hold.
std::vector<Event> queued;
std::size_t front = 0;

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
    if (front == queued.size()) {
        return false;
    }
    event = queued[front++];
    if (front == queued.size()) {
        queued.clear();
        front = 0;
    }
    return true;
}

void dropQueuedKeys() {
    const auto first = queued.begin() + static_cast<std::ptrdiff_t>(front);
    queued.erase(std::remove_if(first, queued.end(), isKey), queued.end());
    if (front == queued.size()) {
        queued.clear();
        front = 0;
    }
}

} // namespace platform
