#include "midi/midi_callback.h"

namespace tessaro {

using platform::MidiNotice;

void MidiHandler(void* instance, MidiNotice notice, std::uintptr_t param1,
                 std::uintptr_t param2) noexcept {
    auto* info = static_cast<TCallbackInfo*>(instance);
    if (info == nullptr) return;
    if (notice == MidiNotice::LongDone) {
        if (info->window != nullptr) info->window->Post(kMsgMidiOutput, param1);
        return;
    }
    const bool is_short = notice == MidiNotice::Data;
    if (!is_short && notice != MidiNotice::LongData && notice != MidiNotice::LongError) return;
    // Active sensing and timing clock would flood the queue and mean nothing here.
    if (param1 == 254 || param1 == 248) return;
    if (is_short && info->sysex_only.load(std::memory_order_relaxed)) return;
    if (info->ring == nullptr || info->wake == nullptr) return;

    TRingItem item;
    item.timestamp = static_cast<std::uint32_t>(param2);
    if (is_short) {
        item.message = static_cast<std::uint32_t>(param1);
        // A fader's value that the full ring is about to lose is kept, before the loss is
        // counted (the reader that takes the count finds it); a newer value that goes in
        // clears it, before the put (the reader never takes an older value after it).
        const int slot = TLostControls::Slot(item.message);
        if (slot >= 0 && info->lost_controls != nullptr) {
            if (info->ring->Count() >= info->ring->Capacity()) {
                info->lost_controls->Note(slot, item.message);
            } else {
                info->lost_controls->Clear(slot);
            }
        }
    } else {
        item.header = reinterpret_cast<platform::SysexBuffer*>(param1);
    }
    if (info->ring->Put(item).wake) info->wake->Raise();
}

}  // namespace tessaro
