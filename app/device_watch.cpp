// The device watch: a control surface that is unplugged and plugged in again (or whose
// JACK client ends and comes back) is taken up again without the operator doing anything.
#include <algorithm>
#include <exception>

#include "app/main_window_core.h"
#include "dispatch/feedback.h"

namespace tessaro {
namespace {

bool Listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

void MainWindowCore::DeviceWatchTick() {
    const Settings& settings = core_.settings;
    if (settings.device.empty() || !hooks_.list_midi_ports) return;
    const MidiPortList ports = hooks_.list_midi_ports();
    // ConnectMidi needs the output too unless it is disabled.
    const bool present = Listed(ports.inputs, settings.device) &&
                         (settings.disableout || Listed(ports.outputs, settings.device));

    if (core_.state.midi_connected && !present) {
        // Let go of the ports, so that the system can hand them out afresh when the device
        // comes back; a close that fails on a vanished port changes nothing here.
        try {
            if (input_) input_->Close();
        } catch (const std::exception&) {
        }
        try {
            if (!settings.disableout) output_.Close();
        } catch (const std::exception&) {
        }
        core_.state.midi_connected = false;
        core_.status.lbl_midi_status = "No Device connected";
        core_.notices.notify(Changed::StatusTexts);
    } else if (!core_.state.midi_connected && present) {
        // A device that was missing at start-up may also be the first input port there is.
        if (!input_) CreateMidiInput();
        ConnectMidi();
        if (core_.state.midi_connected) {
            // The surface shows the show again.
            RefreshFaderPositions(core_);
            RefreshButtonLeds(core_);
        }
    }
}

}  // namespace tessaro
