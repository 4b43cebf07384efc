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
        for (std::uint32_t i = 0; i < 3; ++i)
            ASSERT_TRUE(ring.Put({i, round * 10 + i, nullptr}).queued);
        EXPECT_FALSE(ring.Put({9, 999, nullptr}).queued);
        for (std::uint32_t i = 0; i < 3; ++i) {
            ASSERT_TRUE(ring.Peek(item));
            EXPECT_EQ(item.message, round * 10 + i);
            ring.Remove();
        }
        EXPECT_FALSE(ring.Peek(item));
    }
}

// The writer wakes the reader only where the reader may have stopped looking: at the
// first item into an empty ring and at the first loss since the reader took the losses.
TEST(EventRing, APutAsksForAWakeUpOnlyIntoAnEmptyRingOrAtTheFirstLoss) {
    TEventRing ring(2);
    TRingItem item;
    const auto put = [&] { return ring.Put({0, 1, nullptr}); };
    auto r = put();
    EXPECT_TRUE(r.queued && r.wake);
    r = put();
    EXPECT_TRUE(r.queued && !r.wake);
    r = put();
    EXPECT_TRUE(!r.queued && r.wake);  // first loss
    r = put();
    EXPECT_TRUE(!r.queued && !r.wake);
    EXPECT_EQ(ring.TakeLost(), 2u);
    EXPECT_EQ(ring.TakeLost(), 0u);
    r = put();
    EXPECT_TRUE(!r.queued && r.wake);  // first loss after the reader took them
    EXPECT_EQ(ring.TakeLost(), 1u);
    ASSERT_TRUE(ring.Peek(item));
    ring.Remove();
    r = put();
    EXPECT_TRUE(r.queued && !r.wake);  // not empty: the reader is still at work
    while (ring.Peek(item)) ring.Remove();
    r = put();
    EXPECT_TRUE(r.queued && r.wake);
    // Losses given back are reported with the next ones; giving back into a count of 0
    // asks the reader to wake itself.
    EXPECT_FALSE(ring.GiveBackLost(0));
    EXPECT_TRUE(ring.GiveBackLost(3));
    EXPECT_FALSE(ring.GiveBackLost(1));
    EXPECT_EQ(ring.TakeLost(), 4u);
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
            if (!ring.Put({i, i * 3u, nullptr}).queued)
                lost.fetch_add(1, std::memory_order_relaxed);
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
    EXPECT_EQ(ring.TakeLost(), lost.load());
}

// The writer raises a wake-up flag only when Put asks for one; a reader that sleeps until
// the flag is raised, takes everything and counts the losses must never be left asleep
// with items waiting (the test would hang) and must see every item or loss exactly once.
TEST(EventRing, AReaderWokenOnlyWhenAskedMissesNoItemAndNoLoss) {
    constexpr std::uint32_t kItems = 200000;
    TEventRing ring(32);
    std::atomic<bool> raised{false};
    std::atomic<bool> done{false};
    std::uint32_t raises = 0;
    std::thread producer([&] {
        for (std::uint32_t i = 1; i <= kItems; ++i) {
            if (ring.Put({i, i, nullptr}).wake) {
                raised.store(true);
                ++raises;
            }
        }
        done.store(true);
    });
    std::uint32_t taken = 0, lost = 0, last = 0;
    bool in_order = true;
    TRingItem item;
    for (;;) {
        if (!raised.exchange(false)) {
            // Asleep: only a raise (or the producer's end) may bring new work.
            if (done.load() && !raised.load()) break;
            std::this_thread::yield();
            continue;
        }
        while (ring.Peek(item)) {
            in_order = in_order && item.message > last;
            last = item.message;
            ring.Remove();
            ++taken;
        }
        lost += ring.TakeLost();
    }
    producer.join();
    EXPECT_TRUE(in_order);
    EXPECT_EQ(taken + lost, kItems);
    EXPECT_EQ(ring.Count(), 0);
    EXPECT_GT(raises, 0u);
}

}  // namespace
}  // namespace tessaro
