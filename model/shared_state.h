#pragma once
// The state the main window keeps beside the show. None of it is saved in the show file.

#include <array>
#include <cstdint>

#include "model/control_kind.h"
#include "model/records.h"

namespace tessaro {

using WindowHandle = std::uint32_t;  // 0: no window

struct SharedState {
    std::int32_t current_page = 1;
    std::int32_t selected_button = 1;
    std::int32_t selected_fader = 1;
    bool button_jump = false;
    bool fader_jump = false;
    bool midi_connected = false;
    bool midi_input_created = false;
    WindowHandle lj_window = 0;
    bool lj_online = false;
    std::int32_t slide_top = -340;
    TActionRec drag_action{};

    // Hysteresis of the fader thresholds per page and fader: 0 = up armed, 1 = down armed.
    // Written only by the fader translation; never reset while the program runs.
    std::array<std::array<std::uint8_t, kControlCount>, kPageCount> threshold_state{};

    // The last 14-bit value and MSB of each fader of a 14-bit kind (per physical fader).
    std::array<FineFaderState, kControlCount> fine_faders{};

    // DMX-in levels of channels 1..512 (index 0 is channel 1).
    std::array<std::int32_t, kDmxChannels> dmx_levels{};

    std::uint8_t& thresholdState(int page, int fader) {
        return threshold_state[page - 1][fader - 1];
    }
    std::int32_t dmxLevel(int channel) const { return dmx_levels[channel - 1]; }
};

}  // namespace tessaro
