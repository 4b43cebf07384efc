#include "midi/event_ring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tessaro {
namespace {

TEST(EventRing, KeepsOrderAcrossTheWrapAndRefusesWhenFull) {
    TEventRing ring(3);
    TRingItem item;
    for (std::uint32_t round = 0; round < 4; ++round) {
        for (std::uint32_t i = 0; i < 3; ++i) ASSERT_TRUE(ring.Put({i, round * 10 + i, nullptr}));
        EXPECT_FALSE(ring.Put({9, 999, nullptr}));
        for (std::uint32_t i = 0; i < 3; ++i) {
            ASSERT_TRUE(ring.Peek(item));
            EXPECT_EQ(item.message, round * 10 + i);
            ring.Remove();
        }
        EXPECT_FALSE(ring.Peek(item));
    }
}

TEST(EventRing, CapacityStaysWithinItsLimits) {
    EXPECT_EQ(TEventRing(0).Capacity(), 1);
    EXPECT_EQ(TEventRing(5461).Capacity(), 5461);
    EXPECT_EQ(TEventRing(5462).Capacity(), 5461);
}

// One writer thread, one reader: every item is either taken once, in order, or lost;
// never corrupted. Run under ThreadSanitizer too.
TEST(EventRing, AProducerThreadAndAConsumerMeetOnlyInTheCount) {
    constexpr std::uint32_t kItems = 200000;
    TEventRing ring(64);
    std::atomic<std::uint32_t> lost{0};
    std::thread producer([&] {
        for (std::uint32_t i = 1; i <= kItems; ++i) {
            if (!ring.Put({i, i * 3u, nullptr})) lost.fetch_add(1, std::memory_order_relaxed);
        }
    });
    std::uint32_t taken = 0, last = 0;
    bool in_order = true, intact = true;
    TRingItem item;
    for (;;) {
        if (ring.Peek(item)) {
            in_order = in_order && item.timestamp > last;
            intact = intact && item.message == item.timestamp * 3u;
            last = item.timestamp;
            ring.Remove();
            ++taken;
            continue;
        }
        if (taken + lost.load() == kItems) break;
        std::this_thread::yield();
    }
    producer.join();
    EXPECT_TRUE(in_order);
    EXPECT_TRUE(intact);
    EXPECT_EQ(taken + lost.load(), kItems);
    EXPECT_EQ(ring.Count(), 0);
}

}  // namespace
}  // namespace tessaro
