#pragma once
// One received MIDI event, and the wrapper of a system-exclusive buffer lent to the system.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/midi_system.h"

namespace tessaro {

// Created on the user-interface thread by TMidiInput::TakeEvent; owned by its taker.
struct TMyMidiEvent {
    std::uint8_t Status = 0;  // 240 for system exclusive
    std::uint8_t Data1 = 0;   // 0 for system exclusive
    std::uint8_t Data2 = 0;   // 0 for system exclusive
    std::uint32_t Timestamp = 0;
    std::uint16_t SysexLength = 0;        // 0 for a short message
    std::vector<std::uint8_t> SysexData;  // empty when there is none
};

// A system-exclusive buffer: the header the system sees and its data block, both at
// fixed addresses; the header's user field leads back to the wrapper.
class TMyMidiHdr {
  public:
    explicit TMyMidiHdr(std::uint32_t size);
    TMyMidiHdr(const TMyMidiHdr&) = delete;
    TMyMidiHdr& operator=(const TMyMidiHdr&) = delete;

    platform::SysexBuffer* header() { return &header_; }
    static TMyMidiHdr* FromHeader(platform::SysexBuffer* header) {
        return reinterpret_cast<TMyMidiHdr*>(header->user);
    }

  private:
    std::unique_ptr<std::uint8_t[]> data_;
    platform::SysexBuffer header_;
};

}  // namespace tessaro
