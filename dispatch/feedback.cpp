#include "dispatch/feedback.h"

namespace tessaro {

void SendMidi(Core& core, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    if (!core.state.midi_connected || !core.state.midi_input_created || core.settings.disableout) {
        return;
    }
    if (core.midi_out == nullptr) return;
    core.midi_out->SendShort(status, data1, data2);
    std::string text = MidiText(status, data1, data2);
    core.status.lbl_midi_sent = text;
    core.status.output_history.append(std::move(text));
    core.notices.notify(Changed::StatusTexts);
    core.notices.notify(Changed::OutputHistory);
}

void SendButtonLed(Core& core, int button) {
    const std::uint8_t value = core.buttonRecord(button).glow ? 127 : 0;
    const TControlDef& slot = core.device.button(button);
    SendMidi(core, static_cast<std::uint8_t>(slot.status), static_cast<std::uint8_t>(slot.data1),
             value);
}

void SendFaderPosition(Core& core, int fader) {
    const auto position = static_cast<std::uint8_t>(core.faderRecord(fader).position);
    const TControlDef& slot = core.device.fader(fader);
    SendMidi(core, static_cast<std::uint8_t>(slot.status), static_cast<std::uint8_t>(slot.data1),
             position);
}

void RefreshButtonLeds(Core& core) {
    for (int b = 1; b <= core.device.definedButtons(); ++b) SendButtonLed(core, b);
}

void RefreshFaderPositions(Core& core) {
    for (int f = 1; f <= core.device.definedFaders(); ++f) SendFaderPosition(core, f);
}

}  // namespace tessaro
