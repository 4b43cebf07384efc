#include "dispatch/midiunit.h"

#include <string>

#include "dispatch/commands.h"
#include "dispatch/editors.h"
#include "dispatch/feedback.h"
#include "dispatch/sendto_lj.h"

namespace tessaro {
namespace {

bool Matches(const TControlDef& slot, std::uint8_t status, std::uint8_t data1) {
    return slot.status == status && slot.data1 == data1;
}

}  // namespace

void HandleMidiEvent(Core& core, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    std::string text = MidiText(status, data1, data2);
    core.status.lbl_midi_received = text;
    core.status.input_history.append(std::move(text));
    core.notices.notify(Changed::StatusTexts);
    core.notices.notify(Changed::InputHistory);

    TranslateButton(core, status, data1, data2);
    TranslateFader(core, status, data1, data2);

    LearnFields& learn = core.learn;
    if (learn.checkbox_button_learn) {
        learn.txt_add_btn_byte1 = std::to_string(status);
        learn.txt_add_btn_byte2 = std::to_string(data1);
    }
    if (learn.checkbox_fader_learn) {
        learn.txt_add_fader_byte1 = std::to_string(status);
        learn.txt_add_fader_byte2 = std::to_string(data1);
    }
    if (learn.checkbox_button_learn || learn.checkbox_fader_learn) {
        core.notices.notify(Changed::LearnFields);
    }
}

void TranslateButton(Core& core, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    for (int b = 1; b <= core.device.definedButtons(); ++b) {
        if (!Matches(core.device.button(b), status, data1)) continue;
        core.status.lbl_midi_translation =
            "Button (" + std::to_string(b) + ") = " + std::to_string(data2);
        core.notices.notify(Changed::StatusTexts);
        if (core.state.button_jump) {
            core.state.selected_button = b;
            core.button_editor.lbl_button_id = std::to_string(b);
            ShowButtonDetails(core);
        } else {
            const TButtonRec& rec = core.show.button(core.ButtonPage(b), b);
            ExecuteAction(core, data2 == 127 ? rec.press_action : rec.release_action);
        }
        SendButtonLed(core, b);  // looks the page up again: an action may have changed it
    }
}

void TranslateFader(Core& core, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    const std::int32_t v = data2;
    for (int f = 1; f <= core.device.definedFaders(); ++f) {
        if (!Matches(core.device.fader(f), status, data1)) continue;
        core.status.lbl_midi_translation =
            "Fader (" + std::to_string(f) + ") = " + std::to_string(v);
        core.notices.notify(Changed::StatusTexts);
        if (core.state.fader_jump) {
            core.state.selected_fader = f;
            core.fader_editor.lbl_fader_id = std::to_string(f);
        } else {
            // Each step takes the page afresh: an up action may change the current page.
            {
                const int p = core.FaderPage(f);
                const TFaderRec& rec = core.show.fader(p, f);
                std::uint8_t& state = core.state.thresholdState(p, f);
                if (state == 0 && rec.threshold_up < 2 * v) {
                    state = 1;
                    ExecuteAction(core, rec.action_up);
                }
            }
            {
                const int p = core.FaderPage(f);
                const TFaderRec& rec = core.show.fader(p, f);
                std::uint8_t& state = core.state.thresholdState(p, f);
                if (state == 1 && rec.threshold_down > 2 * v) {
                    state = 0;
                    ExecuteAction(core, rec.action_down);
                }
            }
            core.show.fader(core.FaderPage(f), f).position = v;
            const TFaderRec& rec = core.show.fader(core.FaderPage(f), f);
            SetDmxLevel(core, rec.dmxpatch, 2 * rec.position);
            core.lj->SendDmxFrame();
        }
        if (f == core.state.selected_fader) ShowFaderDetails(core);
    }
}

}  // namespace tessaro
