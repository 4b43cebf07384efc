#pragma once
// The latest value of every control change and pitch bend that a full ring lost, so that a
// fader ends where the surface left it even after an overflow. The MIDI callback notes a
// value before the ring counts its loss, and clears the note when a newer value of the same
// control is queued; the user-interface thread takes the notes after the drain. A fixed
// table of atomics: no lock, no allocation, no wait on either side.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

namespace tessaro {

class TLostControls {
  public:
    // The table's slot of a packed short message; -1 for anything but a control change
    // or a pitch bend.
    static int Slot(std::uint32_t message) noexcept {
        const std::uint32_t status = message & 0xFF;
        const std::uint32_t channel = status & 0x0F;
        if ((status & 0xF0) == 0xB0)
            return static_cast<int>(channel * 128 + ((message >> 8) & 0x7F));
        if ((status & 0xF0) == 0xE0) return static_cast<int>(kControlSlots + channel);
        return -1;
    }

    // Callback thread: `message` is about to be lost (or, should the ring have room after
    // all, queued as well: the same value again is harmless).
    void Note(int slot, std::uint32_t message) noexcept {
        slots_[static_cast<std::size_t>(slot)].store(kNoted | (message & 0xFFFFFF),
                                                     std::memory_order_release);
    }
    // Callback thread: a newer value of the control is being queued; before the put, so
    // that the reader never takes an older note after the newer value.
    void Clear(int slot) noexcept {
        auto& entry = slots_[static_cast<std::size_t>(slot)];
        if (entry.load(std::memory_order_relaxed) != 0) entry.store(0, std::memory_order_release);
    }
    // Reader thread: hands each noted message (packed as received) once, and forgets it.
    void Take(const std::function<void(std::uint32_t message)>& take) {
        for (auto& entry : slots_) {
            if (entry.load(std::memory_order_relaxed) == 0) continue;
            const std::uint32_t noted = entry.exchange(0, std::memory_order_acq_rel);
            if (noted != 0) take(noted & 0xFFFFFF);
        }
    }

  private:
    static constexpr int kControlSlots = 16 * 128;
    static constexpr std::uint32_t kNoted = 1u << 31;
    std::array<std::atomic<std::uint32_t>, kControlSlots + 16> slots_{};
};

}  // namespace tessaro
