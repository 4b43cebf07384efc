#pragma once
// The queue between the system's MIDI callback thread (the only writer) and the
// user-interface thread (the only reader). Fixed capacity, allocated once; the callback
// copies one item and never allocates or waits. A full ring loses the new item, never
// an old one. The event count is the one field both threads change, atomically.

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

    // Writer thread only. False when the ring is full and the item is lost.
    bool Put(const TRingItem& item) noexcept;

    // Reader thread only: the oldest item, left in place; false when empty.
    bool Peek(TRingItem& item) const noexcept;
    // Reader thread only: drops the oldest item (after a successful Peek).
    void Remove() noexcept;

    std::uint16_t Count() const noexcept { return count_.load(std::memory_order_acquire); }
    std::uint16_t Capacity() const noexcept { return capacity_; }

  private:
    const std::uint16_t capacity_;
    const std::unique_ptr<TRingItem[]> items_;
    std::uint16_t next_put_ = 0;  // writer's own
    std::uint16_t next_get_ = 0;  // reader's own
    std::atomic<std::uint16_t> count_{0};
};

}  // namespace tessaro
