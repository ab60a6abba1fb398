#include "event_queue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Arrow;
using platform::Event;
using platform::EventKind;

// What is queued, oldest first, as letters: P pressed, r repeated, R released,
// t tapped, O another key, D redraw, L keys lost, E input ended.
std::string takeAll() {
    std::string kinds;
    Event event;
    while (platform::takeQueuedEvent(event)) {
        kinds.push_back("TPrRtODLE"[static_cast<int>(event.kind)]);
    }
    return kinds;
}

TEST(EventQueue, HandsOutTheOldestFirstAcrossBursts) {
    platform::queueEvent(EventKind::Pressed, Arrow::Left);
    platform::queueEvent(EventKind::Redraw);
    Event event;
    ASSERT_TRUE(platform::takeQueuedEvent(event));
    EXPECT_EQ(event.kind, EventKind::Pressed);
    EXPECT_EQ(event.arrow, Arrow::Left);
    platform::queueEvent(EventKind::Released, Arrow::Left);
    EXPECT_EQ(takeAll(), "DR");
    EXPECT_FALSE(platform::takeQueuedEvent(event));
}

// Keys typed before a prompt go; what the screen and the input need stays,
// in its order.
TEST(EventQueue, DroppingKeysKeepsTheRestInOrder) {
    platform::queueEvent(EventKind::Tapped, Arrow::Up);
    platform::queueEvent(EventKind::KeysLost);
    platform::queueEvent(EventKind::OtherKey);
    platform::queueEvent(EventKind::Redraw);
    platform::queueEvent(EventKind::Repeated, Arrow::Down);
    platform::queueEvent(EventKind::InputEnded);
    Event event;
    ASSERT_TRUE(platform::takeQueuedEvent(event)); // the tap, already taken
    platform::dropQueuedKeys();
    EXPECT_EQ(takeAll(), "LDE");
}

} // namespace
