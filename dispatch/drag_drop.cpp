/*
 * Fills one shared drag record when a drag starts, and copies it into the selected button's or
 * fader's action fields when it is dropped. A "seq" or "hotkey" drag fills both fields of the
 * record at once, as "on"/"off" or "press"/"release". Any other action goes into the dropped-on
 * field only and empties a paired action left in the other field. Clearing a field works the same
 * way in reverse, and blanks the caption once neither field holds a kind. Every drop and every
 * clear ends by refreshing the matching editor.
 */
#include "dispatch/drag_drop.h"

#include <string>

#include "dispatch/editors.h"

namespace tessaro {
namespace {

void StartDrag(Core& core, std::string_view kind, std::string_view command, std::string_view object,
               std::string_view number, std::string_view caption) {
    TActionRec& drag = core.state.drag_action;
    // Resets first so that fields the caller does not pass, such as a state left by an earlier
    // paired drop, never carry over.
    drag = TActionRec{};
    drag.kind.assign(kind);
    drag.command.assign(command);
    drag.object.assign(object);
    drag.number.assign(number);
    drag.caption.assign(caption);
}

bool IsPaired(const TActionRec& action) {
    return action.object == "seq" || action.object == "hotkey";
}

// Blanks only kind and caption; object, number and state stay, so IsPaired still reads the old
// object afterwards.
void Empty(TActionRec& action) {
    action.kind.clear();
    action.caption.clear();
}

TActionRec WithState(const TActionRec& action, std::string_view state) {
    TActionRec copy = action;
    copy.state.assign(state);
    return copy;
}

// Fills both partners of a paired action; returns false when the drag is not paired.
bool SetPair(const TActionRec& drag, TActionRec& first, TActionRec& second) {
    if (drag.object == "seq") {
        first = WithState(drag, "on");
        second = WithState(drag, "off");
        return true;
    }
    if (drag.object == "hotkey") {
        first = WithState(drag, "press");
        second = WithState(drag, "release");
        return true;
    }
    return false;
}

bool IsButtonField(ActionField field) {
    return field == ActionField::ButtonPress || field == ActionField::ButtonRelease;
}

}  // namespace

void DragStartLjRow(Core& core, std::string_view object, std::string_view number,
                    std::string_view caption) {
    StartDrag(core, "lj", "execcmd", object, number, caption);
}

void DragStartPage(Core& core, int page) {
    const std::string number = std::to_string(page);
    // The page travels in object, with number left empty: page 3 gives object "3" and caption
    // "Page 3".
    StartDrag(core, "intcmd", "pagechange", number, "", "Page " + number);
}

void DragStartPagePlus(Core& core) {
    StartDrag(core, "intcmd", "page+", "", "", "Page +");
}
void DragStartPageMinus(Core& core) {
    StartDrag(core, "intcmd", "page-", "", "", "Page -");
}
void DragStartEmpty(Core& core) {
    core.state.drag_action = TActionRec{};
}

void DropOnActionField(Core& core, ActionField target) {
    // A copy: the shared drag record is only read here and is left unchanged.
    const TActionRec drag = core.state.drag_action;
    if (IsButtonField(target)) {
        TButtonRec& rec = core.buttonRecord(core.state.selected_button);
        const bool press = target == ActionField::ButtonPress;
        TActionRec& field = press ? rec.press_action : rec.release_action;
        TActionRec& partner = press ? rec.release_action : rec.press_action;
        // A pair always fills both fields whatever the target, and its caption replaces the
        // button's caption.
        if (SetPair(drag, rec.press_action, rec.release_action)) {
            rec.caption.assign(drag.caption.view(), kEditorTextLimit);
        } else {
            field = drag;
            // A single action sets the caption only when the button has none, so an existing
            // caption survives the drop.
            if (rec.caption.empty()) rec.caption.assign(drag.caption.view(), kEditorTextLimit);
            if (IsPaired(partner)) Empty(partner);
        }
        // Goes through the handler only when the box is unchecked, so the LED is sent as well; the
        // record's glow is set to 1 either way.
        if (!core.button_editor.check_btn_glow) ButtonGlowClicked(core, true);
        core.buttonRecord(core.state.selected_button).glow = 1;
        ShowButtonDetails(core);
    } else {
        TFaderRec& rec = core.faderRecord(core.state.selected_fader);
        const bool up = target == ActionField::FaderUp;
        TActionRec& field = up ? rec.action_up : rec.action_down;
        TActionRec& partner = up ? rec.action_down : rec.action_up;
        if (SetPair(drag, rec.action_up, rec.action_down)) {
            rec.caption.assign(drag.caption.view(), kEditorTextLimit);
        } else {
            // For faders a single action never touches the caption.
            field = drag;
            if (IsPaired(partner)) Empty(partner);
        }
        ShowFaderDetails(core);
    }
}

void ClearActionField(Core& core, ActionField target) {
    if (IsButtonField(target)) {
        const bool press = target == ActionField::ButtonPress;
        {
            TButtonRec& rec = core.buttonRecord(core.state.selected_button);
            TActionRec& field = press ? rec.press_action : rec.release_action;
            TActionRec& partner = press ? rec.release_action : rec.press_action;
            Empty(field);
            if (IsPaired(partner)) Empty(partner);
            // Both fields are now empty: glow goes off through its handler, which sends the LED,
            // and the caption is cleared.
            if (partner.kind.empty()) {
                if (core.button_editor.check_btn_glow) ButtonGlowClicked(core, false);
                core.buttonRecord(core.state.selected_button).caption.clear();
            }
        }
        // Keeps the record's glow in line with the checkbox after the handler may have changed it.
        core.buttonRecord(core.state.selected_button).glow =
            core.button_editor.check_btn_glow ? 1 : 0;
        ShowButtonDetails(core);
    } else {
        TFaderRec& rec = core.faderRecord(core.state.selected_fader);
        const bool up = target == ActionField::FaderUp;
        TActionRec& field = up ? rec.action_up : rec.action_down;
        TActionRec& partner = up ? rec.action_down : rec.action_up;
        Empty(field);
        if (IsPaired(partner)) Empty(partner);
        if (partner.kind.empty()) rec.caption.clear();
        ShowFaderDetails(core);
    }
}

void PageSwitch::Step(int delta) {
    const int next = page + delta;
    // A step outside 1..kPageCount changes neither page nor text: from 16, +1 is ignored, and from
    // 15, +2 is ignored too.
    if (next < 1 || next > kPageCount) return;
    page = next;
    txt_page = "Page " + std::to_string(page);
}

}  // namespace tessaro
