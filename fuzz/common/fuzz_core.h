#pragma once
// A core wired to the recording doubles, as the program wires it to MIDI and LJ, with a
// surface of 128 buttons (note on, channel 1, notes 0..127) and 128 faders (control change,
// channel 1, controllers 0..127), so every MIDI message a target sends reaches a record.

#include <memory>

#include "dispatch/sendto_lj.h"
#include "model/core.h"
#include "tests/support/recording_doubles.h"

namespace tessaro::fuzz {

struct FuzzCore {
    FuzzCore() {
        core->midi_out = &midi;
        core->messages = &messages;
        core->lj = &lj;
        core->state.midi_connected = true;
        core->state.midi_input_created = true;
        windows.lj_window = 7;
        core->state.lj_window = 7;
    }
    void DefineFullSurface() {
        core->device.buttons.count = kControlCount + 1;
        core->device.faders.count = kControlCount + 1;
        for (int i = 1; i <= kControlCount; ++i) {
            core->device.button(i) = {0x90, i - 1, {}};
            core->device.fader(i) = {0xB0, i - 1, {}};
        }
    }

    std::unique_ptr<Core> core = std::make_unique<Core>();
    testing::RecordingMidiOut midi;
    testing::RecordingMessages messages;
    testing::RecordingWindowMessages windows;
    LjLink lj{*core, windows};
};

}  // namespace tessaro::fuzz
