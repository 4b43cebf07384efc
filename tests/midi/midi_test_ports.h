#pragma once
// Virtual ports and a drained user-interface thread for the component tests.

#include <cstdint>

#include "platform/midi/virtual_midi_system.h"
#include "platform/uipost/test_ui_thread.h"

namespace tessaro::testing {

struct VirtualPorts {
    VirtualPorts() {
        system.AddInput("Surface A");
        system.AddInput("Surface B");
        system.AddOutput("Surface A");
        system.AddOutput("Surface B");
    }
    platform::VirtualMidiSystem system;
    platform::TestUiThread ui;
};

inline std::uint32_t Pack(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    return status | (data1 << 8) | (static_cast<std::uint32_t>(data2) << 16);
}

}  // namespace tessaro::testing
