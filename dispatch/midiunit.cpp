/*
 * Turns one received MIDI message into monitor text, control effects and learn proposals.
 * HandleMidiEvent records the message in the status label and input history, then hands it to
 * TranslateButton and TranslateFader, then to the learner. Both translators test the message
 * against every defined slot, and each slot that matches acts in turn, so one message can drive
 * several buttons and faders. In jump mode a match only selects that control for editing.
 * Otherwise it runs the actions of the current page, and a fader also stores its position, sets
 * its level and sends a DMX frame to LJ.
 */
#include "dispatch/midiunit.h"

#include <string>

#include "dispatch/commands.h"
#include "dispatch/editors.h"
#include "dispatch/feedback.h"
#include "dispatch/sendto_lj.h"
#include "model/control_kind.h"

namespace tessaro {

void HandleMidiEvent(Core& core, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    std::string text = MidiText(status, data1, data2);
    core.status.lbl_midi_received = text;
    core.status.input_history.append(std::move(text));
    core.notices.notify(Changed::StatusTexts);
    core.notices.notify(Changed::InputHistory);

    TranslateButton(core, status, data1, data2);
    TranslateFader(core, status, data1, data2);

    // A message that fits the standard kind fills the fields with its status and data-1.
    LearnFields& learn = core.learn;
    // The learner sees every message. Its proposals reach the fields only while the matching learn
    // box is ticked, so an unticked box leaves whatever was typed there.
    learn.learner.Take(status, data1, data2);
    if (learn.checkbox_button_learn) {
        const LearnProposal& p = learn.learner.button();
        learn.txt_add_btn_byte1 = std::to_string(p.byte1);
        learn.txt_add_btn_byte2 = std::to_string(p.byte2);
        learn.add_btn_kind = p.kind;
    }
    if (learn.checkbox_fader_learn) {
        const LearnProposal& p = learn.learner.fader();
        learn.txt_add_fader_byte1 = std::to_string(p.byte1);
        learn.txt_add_fader_byte2 = std::to_string(p.byte2);
        learn.add_fader_kind = p.kind;
    }
    // One notice covers both sets of fields, and none is sent while both learn boxes are off.
    if (learn.checkbox_button_learn || learn.checkbox_fader_learn) {
        core.notices.notify(Changed::LearnFields);
    }
}

void TranslateButton(Core& core, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    // Slots run from 1 to definedButtons. A slot whose status and data-1 do not match is skipped,
    // and the loop goes on looking for further matches.
    for (int b = 1; b <= core.device.definedButtons(); ++b) {
        const TControlDef& slot = core.device.button(b);
        const ControlKind kind = KindOf(slot);
        if (MatchControl(slot, kind, status, data1) == ControlPart::None) continue;
        core.status.lbl_midi_translation =
            "Button (" + std::to_string(b) + ") = " + std::to_string(data2);
        core.notices.notify(Changed::StatusTexts);
        if (core.state.button_jump) {
            core.state.selected_button = b;
            core.button_editor.lbl_button_id = std::to_string(b);
            ShowButtonDetails(core);
        } else {
            // The record is taken from the page ButtonPage picks for this button. IsPress reads
            // kind, status and data-2 to choose between the press action and the release action.
            const TButtonRec& rec = core.show.button(core.ButtonPage(b), b);
            ExecuteAction(core,
                          IsPress(kind, status, data2) ? rec.press_action : rec.release_action);
        }
        // The LED is sent in jump mode too, not only after an action.
        SendButtonLed(core, b);  // looks the page up again: an action may have changed it
    }
}

void TranslateFader(Core& core, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    for (int f = 1; f <= core.device.definedFaders(); ++f) {
        const TControlDef& slot = core.device.fader(f);
        const ControlKind kind = KindOf(slot);
        const ControlPart part = MatchControl(slot, kind, status, data1);
        if (part == ControlPart::None) continue;
        // In jump mode the value is not used, so a 14-bit pair's state stays as it was.
        FineFaderState scratch = core.state.fine_faders[f - 1];
        FineFaderState& fine = core.state.fader_jump ? scratch : core.state.fine_faders[f - 1];
        // The position fills the translation label in both modes; only the non-jump branch stores
        // it.
        const std::int32_t v = ReadFader(kind, part, data1, data2, fine).position;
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
                // Thresholds are compared with twice the position, and state 1 means "up has
                // fired". With threshold_up 100, v = 51 fires up (102 > 100). Down then waits
                // until 2v falls below threshold_down: with threshold_down 40, that happens at v =
                // 19 (38 < 40).
                if (state == 0 && rec.threshold_up < 2 * v) {
                    state = 1;
                    ExecuteAction(core, rec.action_up);
                }
            }
            {
                const int p = core.FaderPage(f);
                const TFaderRec& rec = core.show.fader(p, f);
                std::uint8_t& state = core.state.thresholdState(p, f);
                // The state was just re-read, so if threshold_down also exceeds 2v, up and down
                // can both fire on the same message.
                if (state == 1 && rec.threshold_down > 2 * v) {
                    state = 0;
                    ExecuteAction(core, rec.action_down);
                }
            }
            // The position goes to the page taken after the actions, then the level and the frame
            // go out at once instead of waiting for the next tick.
            core.show.fader(core.FaderPage(f), f).position = v;
            SetFaderLevel(core, f);
            core.lj->SendDmxFrame();
        }
        // In jump mode selected_fader was just set to f, so the details always refresh there.
        if (f == core.state.selected_fader) ShowFaderDetails(core);
    }
}

}  // namespace tessaro
