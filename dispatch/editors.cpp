/*
 * Keeps the button and fader editors and the selected records in step in both directions.
 * ShowButtonDetails and ShowFaderDetails copy the selected record into the view. Each control
 * filled through Fill runs its operator handler when its shown value changes, so showing a record
 * can write to it, light an LED or move DMX. The handlers store operator input into the record
 * chosen by state.selected_button or state.selected_fader, and the id steppers move that selection
 * and show the new record. Jump buttons only set flags, except that a fader jump's release also
 * sends the fader's position.
 */
#include "dispatch/editors.h"

#include <algorithm>
#include <string>

#include "dispatch/commands.h"
#include "dispatch/feedback.h"
#include "dispatch/sendto_lj.h"

namespace tessaro {
namespace {

// Shows `value` in `shown`; when that changes what the control showed, runs its handler.
template <typename T, typename Handler>
void Fill(T& shown, const T& value, Handler&& handler) {
    // Equal values run no handler: stepping to a button whose caption matches the one shown leaves
    // that record's caption untouched.
    if (shown == value) return;
    shown = value;
    handler();
}

}  // namespace

void ShowButtonDetails(Core& core) {
    ButtonEditorView& view = core.button_editor;
    const int b = core.state.selected_button;
    view.lbl_button_id = std::to_string(b);
    const TButtonRec& rec = core.buttonRecord(b);
    // A changed caption runs ButtonCaptionChanged, which stores the same text back into the
    // record, cut to kEditorTextLimit.
    Fill(view.txt_btn_caption, rec.caption.str(),
         [&] { ButtonCaptionChanged(core, view.txt_btn_caption); });
    // Action captions are plain text with no handler.
    view.txt_btn_press_action = core.buttonRecord(b).press_action.caption.str();
    view.txt_btn_release_action = core.buttonRecord(b).release_action.caption.str();
    Fill(view.check_btn_ignorepage, core.buttonRecord(b).ignorepage != 0,
         [&] { ButtonIgnorePageClicked(core, view.check_btn_ignorepage); });
    // A changed glow runs ButtonGlowClicked, which sends the LED of the newly shown button.
    Fill(view.check_btn_glow, core.buttonRecord(b).glow != 0,
         [&] { ButtonGlowClicked(core, view.check_btn_glow); });
    core.notices.notify(Changed::ButtonEditor);
}

void ShowFaderDetails(Core& core) {
    FaderEditorView& view = core.fader_editor;
    const int f = core.state.selected_fader;
    view.lbl_fader_id = std::to_string(f);
    // Caption and track bar both fill through their handlers. The track bar runs inverted from the
    // record: position 100 shows as 27, while a stored 200 clamps to 127 and shows 0; if 0 was not
    // already shown, FaderSliderChanged(0) writes position 127 back and sends the level and the
    // surface position.
    Fill(view.txt_fader_caption, core.faderRecord(f).caption.str(),
         [&] { FaderCaptionChanged(core, view.txt_fader_caption); });
    // A track bar shows a value of its range 0..127 only, whatever a show file holds.
    Fill(view.TrackBar2, 127 - std::clamp(core.faderRecord(f).position, 0, 127),
         [&] { FaderSliderChanged(core, view.TrackBar2); });
    const TFaderRec& rec = core.faderRecord(f);
    view.lbl_fader_dmxpatch = rec.dmxpatch;
    view.txt_fader_action_up = rec.action_up.caption.str();
    view.lbl_fader_threshold_up = rec.threshold_up;
    view.txt_fader_action_down = rec.action_down.caption.str();
    view.lbl_fader_threshold_down = rec.threshold_down;
    Fill(view.check_fader_ignorepage, core.faderRecord(f).ignorepage != 0,
         [&] { FaderIgnorePageClicked(core, view.check_fader_ignorepage); });
    Fill(view.check_fader_ignoreflash, core.faderRecord(f).ignoreflash != 0,
         [&] { FaderIgnoreFlashClicked(core, view.check_fader_ignoreflash); });
    core.notices.notify(Changed::FaderEditor);
}

// --- button editor -------------------------------------------------------------------

void ButtonCaptionChanged(Core& core, std::string_view text) {
    // `text` may be the editor's own field: store into the record before replacing it.
    core.buttonRecord(core.state.selected_button).caption.assign(text, kEditorTextLimit);
    core.button_editor.txt_btn_caption = std::string(text);
}

void ButtonIgnorePageClicked(Core& core, bool checked) {
    core.button_editor.check_btn_ignorepage = checked;
    core.buttonRecord(core.state.selected_button).ignorepage = checked ? 1 : 0;
}

void ButtonGlowClicked(Core& core, bool checked) {
    core.button_editor.check_btn_glow = checked;
    core.buttonRecord(core.state.selected_button).glow = checked ? 1 : 0;
    // Sent at once, so the surface follows the box as it is ticked.
    SendButtonLed(core, core.state.selected_button);
}

// The limit is count - 1, but never past the 128 records of a page: a damaged device file
// can carry any count.
void ButtonIdUp(Core& core) {
    if (core.state.selected_button < core.device.definedButtons()) ++core.state.selected_button;
    ShowButtonDetails(core);
}

void ButtonIdDown(Core& core) {
    // Stops at 1; the editor is shown again even when the id did not move.
    if (core.state.selected_button > 1) --core.state.selected_button;
    ShowButtonDetails(core);
}

void ButtonJumpPressed(Core& core) {
    // Only the flag is set here; nothing is sent.
    core.state.button_jump = true;
}
void ButtonJumpReleased(Core& core) {
    core.state.button_jump = false;
}

// --- fader editor --------------------------------------------------------------------

void FaderCaptionChanged(Core& core, std::string_view text) {
    // Stores into the record before the view, so a text that is the view's own field is still read
    // whole.
    core.faderRecord(core.state.selected_fader).caption.assign(text, kEditorTextLimit);
    core.fader_editor.txt_fader_caption = std::string(text);
}

void FaderSliderChanged(Core& core, int slider_value) {
    const int f = core.state.selected_fader;
    // Clamped to the track bar's range, then inverted: slider 27 stores position 100.
    slider_value = std::clamp(slider_value, 0, 127);
    core.fader_editor.TrackBar2 = slider_value;
    TFaderRec& rec = core.faderRecord(f);
    rec.position = 127 - slider_value;
    // The level must be recomputed before the frame goes out; the surface gets the new position
    // last.
    SetFaderLevel(core, f);
    core.lj->SendDmxFrame();
    SendFaderPosition(core, f);
}

void FaderIgnorePageClicked(Core& core, bool checked) {
    core.fader_editor.check_fader_ignorepage = checked;
    core.faderRecord(core.state.selected_fader).ignorepage = checked ? 1 : 0;
}

void FaderIgnoreFlashClicked(Core& core, bool checked) {
    core.fader_editor.check_fader_ignoreflash = checked;
    core.faderRecord(core.state.selected_fader).ignoreflash = checked ? 1 : 0;
}

namespace {
void StepThreshold(Core& core, std::int32_t TFaderRec::*field, int delta) {
    std::int32_t& value = core.faderRecord(core.state.selected_fader).*field;
    // One step per call whatever the size of delta, kept within 0..127: 127 with +5 stays 127, 10
    // with -3 becomes 9, and delta 0 changes nothing but still redraws.
    if ((delta > 0 && value < 127) || (delta < 0 && value > 0)) value += delta > 0 ? 1 : -1;
    ShowFaderDetails(core);
}
}  // namespace

void FaderThresholdUpStep(Core& core, int delta) {
    StepThreshold(core, &TFaderRec::threshold_up, delta);
}
void FaderThresholdDownStep(Core& core, int delta) {
    StepThreshold(core, &TFaderRec::threshold_down, delta);
}

void FaderIdUp(Core& core) {
    // Stops at definedFaders(); the editor is shown again even when the id did not move.
    if (core.state.selected_fader < core.device.definedFaders()) ++core.state.selected_fader;
    ShowFaderDetails(core);
}

void FaderIdDown(Core& core) {
    if (core.state.selected_fader > 1) --core.state.selected_fader;
    ShowFaderDetails(core);
}

void FaderJumpPressed(Core& core) {
    core.state.fader_jump = true;
}

void FaderJumpReleased(Core& core) {
    core.state.fader_jump = false;
    // Sends the stored position of whichever fader is selected at release time.
    SendFaderPosition(core, core.state.selected_fader);
}

}  // namespace tessaro
