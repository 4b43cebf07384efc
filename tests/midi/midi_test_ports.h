#pragma once
// Virtual ports and a drained user-interface thread for the component tests.

#include <cstdint>

#include "platform/midi/virtual_midi_system.h"
#include "platform/uipost/test_ui_thread.h"
#include "tests/support/packed_message.h"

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

}  // namespace tessaro::testing
