// The device watch: a control surface that is unplugged and plugged in again (or whose
// JACK client ends and comes back) is taken up again without the operator doing anything.
// Where the MIDI system reports ports coming and going, its notices drive the watch and the
// surface counts as gone only when its port is reported gone; a port that went and came
// back between two notices has a new identity and is taken up again too.
#include <algorithm>
#include <exception>
#include <optional>

#include "app/main_window_core.h"
#include "dispatch/feedback.h"

namespace tessaro {
namespace {

std::optional<std::uint64_t> IdentityOf(const std::vector<std::string>& names,
                                        const std::vector<std::uint64_t>& ids,
                                        const std::string& name) {
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) return std::nullopt;
    const auto index = static_cast<std::size_t>(it - names.begin());
    return index < ids.size() ? ids[index] : 0;
}

}  // namespace

void MainWindowCore::StartDeviceWatch() {
    if (!hooks_.watch_midi_ports) return;
    port_watch_ = hooks_.watch_midi_ports([this] { Guarded([this] { CheckDevice(); }); });
}

void MainWindowCore::DeviceWatchTick() {
    // A system may apply a new connection a while after the open returned (JACK cycles later
    // when its clients run late) and drop what was sent before: the surface gets its page once
    // more. The tick after a take-up may come at once, so the repeat waits for the second, a
    // full interval later. Fader positions and lights are states, so the repeat changes
    // nothing on a surface that had them.
    if (ticks_to_refresh_ > 0 && --ticks_to_refresh_ == 0 && core_.state.midi_connected) {
        RefreshFaderPositions(core_);
        RefreshButtonLeds(core_);
    }
    // Notices drive the watch where the system gives them; counting the ports here again
    // would only find what they said, or, when a look fails, lose a surface that is there.
    if (port_watch_) return;
    CheckDevice();
}

void MainWindowCore::RememberDevicePorts() {
    device_ports_ = {};
    const Settings& settings = core_.settings;
    if (!port_watch_ || settings.device.empty() || !hooks_.list_midi_ports) return;
    const MidiPortList ports = hooks_.list_midi_ports();
    device_ports_.input = IdentityOf(ports.inputs, ports.input_ids, settings.device).value_or(0);
    device_ports_.output = IdentityOf(ports.outputs, ports.output_ids, settings.device).value_or(0);
}

void MainWindowCore::CheckDevice() {
    const Settings& settings = core_.settings;
    if (settings.device.empty() || !hooks_.list_midi_ports) return;
    const MidiPortList ports = hooks_.list_midi_ports();
    const auto input = IdentityOf(ports.inputs, ports.input_ids, settings.device);
    const auto output = IdentityOf(ports.outputs, ports.output_ids, settings.device);
    // ConnectMidi needs the output too unless it is disabled.
    const bool present = input && (settings.disableout || output);

    if (core_.state.midi_connected && present &&
        (*input != device_ports_.input ||
         (!settings.disableout && *output != device_ports_.output))) {
        // Unplugged and plugged in again between two notices: what is open is no longer it.
        LetGoOfDevice();
    }
    if (core_.state.midi_connected && !present) {
        LetGoOfDevice();
    } else if (!core_.state.midi_connected && present) {
        // The surface shows the show again once its ports are open.
        Connect(/*take_up=*/true);
    }
}

// Lets go of the ports, so that the system can hand them out afresh when the device comes
// back; the closing runs on the port worker, after any open still under way. A close that
// fails on a vanished port changes nothing here.
void MainWindowCore::LetGoOfDevice() {
    ++serial_;  // a switch still under way is let go of too when it is done
    switching_ = false;
    wanted_.reset();
    open_.reset();
    input_ok_ = false;
    CloseLater(std::move(input_));
    if (!core_.settings.disableout) {
        output_ok_ = false;
        MidiOutputPort& output = output_;
        ports_->Run([&output] {
            try {
                output.Close();
            } catch (const std::exception&) {
            }
        });
    }
    core_.state.midi_connected = false;
    core_.status.lbl_midi_status = "No Device connected";
    core_.notices.notify(Changed::StatusTexts);
}

}  // namespace tessaro
