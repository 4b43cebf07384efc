#pragma once
// The system's MIDI callback, shared by the input and output components: the input side
// appends each received item to the ring and raises the input's wake-up when the ring was
// empty (or at the first lost item), without a lock, an allocation or a wait; the output
// side posts one message per finished system-exclusive block. Runs on the system's thread.

#include <atomic>
#include <cstdint>

#include "midi/event_ring.h"
#include "midi/lost_controls.h"
#include "platform/midi_system.h"
#include "platform/ui_post.h"

namespace tessaro {

inline constexpr std::uint32_t kMsgMidiOutput = 969;  // 0x3C9: a sysex block was sent

// The callback's instance value; stays at a fixed address while a port is open.
struct TCallbackInfo {
    TEventRing* ring = nullptr;              // input: set before open, cleared after close
    TLostControls* lost_controls = nullptr;  // input: latest values the full ring lost
    platform::WakeTarget* wake = nullptr;    // input: wakes the user-interface thread
    platform::PostTarget* window = nullptr;  // output: the component's notification target
    std::atomic<bool> sysex_only{false};     // changed at any time by the UI thread
};

void MidiHandler(void* instance, platform::MidiNotice notice, std::uintptr_t param1,
                 std::uintptr_t param2) noexcept;

}  // namespace tessaro
