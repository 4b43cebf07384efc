#pragma once
// A core wired to recording doubles: MIDI connected, LJ found at handle 7.

#include <memory>

#include "dispatch/sendto_lj.h"
#include "model/core.h"
#include "tests/support/recording_doubles.h"

namespace tessaro::testing {

struct CoreFixture {
    CoreFixture() {
        core->midi_out = &midi;
        core->messages = &messages;
        core->lj = &lj;
        core->state.midi_connected = true;
        core->state.midi_input_created = true;
        windows.lj_window = 7;
        core->state.lj_window = 7;
    }

    // Defines buttons 1..n (or faders) with status `status` and data 1 from `first_data1`.
    void DefineButtons(int n, int status = 176, int first_data1 = 73) {
        core->device.buttons.count = n + 1;
        for (int b = 1; b <= n; ++b) core->device.button(b) = {status, first_data1 + b - 1, {}};
    }
    void DefineFaders(int n, int status = 176, int first_data1 = 81) {
        core->device.faders.count = n + 1;
        for (int f = 1; f <= n; ++f) core->device.fader(f) = {status, first_data1 + f - 1, {}};
    }
    // LJ commands sent so far (copy-data excluded).
    const std::vector<SentMessage>& ljMessages() const { return windows.messages; }

    std::unique_ptr<Core> core = std::make_unique<Core>();
    RecordingMidiOut midi;
    RecordingMessages messages;
    RecordingWindowMessages windows;
    LjLink lj{*core, windows};
};

// Fills an action record from its six texts.
TActionRec Action(std::string_view kind, std::string_view command, std::string_view object = "",
                  std::string_view state = "", std::string_view number = "",
                  std::string_view caption = "");

}  // namespace tessaro::testing
