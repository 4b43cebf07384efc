#pragma once
// The queue between the system's MIDI callback thread (the only writer) and the
// user-interface thread (the only reader). Fixed capacity, allocated once; the callback
// copies one item and never allocates or waits. A full ring loses the new item, never
// an old one, and counts it. The event count is the one field both threads change,
// atomically; the lost count is added to by the writer and taken by the reader.

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/midi_system.h"

namespace tessaro {

struct TRingItem {
    std::uint32_t timestamp = 0;              // ms since the port was started
    std::uint32_t message = 0;                // packed short message; 0 for system exclusive
    platform::SysexBuffer* header = nullptr;  // the filled buffer, or none for a short message
};

class TEventRing {
  public:
    static constexpr std::uint16_t kDefaultCapacity = 1024;
    static constexpr std::uint16_t kMaxCapacity =
        5461;  // the item block once had a 16-bit byte size

    // capacity is kept within 1..kMaxCapacity.
    explicit TEventRing(std::uint16_t capacity);
    TEventRing(const TEventRing&) = delete;
    TEventRing& operator=(const TEventRing&) = delete;

    struct PutResult {
        bool queued;  // false: the ring was full and the item is lost
        // The reader has to be woken: the ring was empty before this item, or this is the
        // first loss since the reader last took the lost count. Every other put finds the
        // reader already woken and not yet done.
        bool wake;
    };
    // Writer thread only.
    PutResult Put(const TRingItem& item) noexcept;

    // Reader thread only: the oldest item, left in place; false when empty.
    bool Peek(TRingItem& item) const noexcept;
    // Reader thread only: drops the oldest item (after a successful Peek).
    void Remove() noexcept;

    // Reader thread only: items lost since the last call.
    std::uint32_t TakeLost() noexcept { return lost_.exchange(0, std::memory_order_acq_rel); }
    // Reader thread only: losses taken but not reported after all; true when the reader
    // has to wake itself to report them (no put will).
    bool GiveBackLost(std::uint32_t lost) noexcept {
        return lost > 0 && lost_.fetch_add(lost, std::memory_order_acq_rel) == 0;
    }

    std::uint16_t Count() const noexcept { return count_.load(std::memory_order_acquire); }
    std::uint16_t Capacity() const noexcept { return capacity_; }

  private:
    const std::uint16_t capacity_;
    const std::unique_ptr<TRingItem[]> items_;
    std::uint16_t next_put_ = 0;  // writer's own
    std::uint16_t next_get_ = 0;  // reader's own
    std::atomic<std::uint16_t> count_{0};
    std::atomic<std::uint32_t> lost_{0};
};

}  // namespace tessaro
