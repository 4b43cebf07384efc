/*
 * Every message to the control surface goes through SendMidi, which checks the connection and
 * output flags, sends, then shows the message in the status label and the output history. Button
 * lights and fader positions are built from the device's slot definitions and the records, and the
 * refresh and reset loops walk the defined controls from 1 upward.
 */
#include "dispatch/feedback.h"

namespace tessaro {

void SendMidi(Core& core, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    // When any check fails, nothing is sent, shown or logged.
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

void SendMidi(Core& core, const ControlMessages& messages) {
    // Only the first count messages are sent, in order.
    for (int i = 0; i < messages.count; ++i) {
        const ControlMessage& m = messages.message[static_cast<std::size_t>(i)];
        SendMidi(core, m.status, m.data1, m.data2);
    }
}

void SendButtonLed(Core& core, int button) {
    const bool glow = core.buttonRecord(button).glow != 0;
    const TControlDef& slot = core.device.button(button);
    const ControlMessage m = LightMessage(slot, ReadControlForm(slot, false), glow);
    SendMidi(core, m.status, m.data1, m.data2);
}

void SendFaderPosition(Core& core, int fader) {
    const TControlDef& slot = core.device.fader(fader);
    // fine_faders is zero-based while fader numbers start at 1.
    SendMidi(core, PositionMessages(slot, KindOf(slot), core.faderRecord(fader).position,
                                    core.state.fine_faders[fader - 1]));
}

void ResetSurface(Core& core) {
    // Faders are reset first, then buttons.
    for (int f = 1; f <= core.device.definedFaders(); ++f) {
        const TControlDef& slot = core.device.fader(f);
        SendMidi(core, FaderResetMessages(slot, KindOf(slot)));
    }
    for (int b = 1; b <= core.device.definedButtons(); ++b) {
        const TControlDef& slot = core.device.button(b);
        SendMidi(core, ButtonResetMessages(slot, ReadControlForm(slot, false)));
    }
}

void RefreshButtonLeds(Core& core) {
    for (int b = 1; b <= core.device.definedButtons(); ++b) SendButtonLed(core, b);
}

void RefreshFaderPositions(Core& core) {
    for (int f = 1; f <= core.device.definedFaders(); ++f) SendFaderPosition(core, f);
}

}  // namespace tessaro
