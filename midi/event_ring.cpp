#include "midi/event_ring.h"

#include <algorithm>

namespace tessaro {

namespace {
std::uint16_t Bounded(std::uint16_t capacity) {
    return std::clamp<std::uint16_t>(capacity, 1, TEventRing::kMaxCapacity);
}
}  // namespace

TEventRing::TEventRing(std::uint16_t capacity)
    : capacity_(Bounded(capacity)), items_(new TRingItem[Bounded(capacity)]) {}

TEventRing::PutResult TEventRing::Put(const TRingItem& item) noexcept {
    // Acquire: the reader is done with the slot it released before we overwrite it.
    if (count_.load(std::memory_order_acquire) >= capacity_) {
        return {false, lost_.fetch_add(1, std::memory_order_acq_rel) == 0};
    }
    items_[next_put_] = item;
    next_put_ = static_cast<std::uint16_t>(next_put_ + 1 == capacity_ ? 0 : next_put_ + 1);
    // The count is read-modify-written by both sides, so the reader that saw it reach 0
    // and stopped is woken by the put that finds 0 here.
    return {true, count_.fetch_add(1, std::memory_order_acq_rel) == 0};
}

bool TEventRing::Peek(TRingItem& item) const noexcept {
    if (count_.load(std::memory_order_acquire) == 0) return false;
    item = items_[next_get_];
    return true;
}

void TEventRing::Remove() noexcept {
    next_get_ = static_cast<std::uint16_t>(next_get_ + 1 == capacity_ ? 0 : next_get_ + 1);
    count_.fetch_sub(1, std::memory_order_release);
}

}  // namespace tessaro
