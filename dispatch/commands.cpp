/*
 * Carries out actions and page changes. ExecuteAction sends the "intcmd" page commands to SetPage,
 * PageUp and PageDown, and sends "lj" "execcmd" actions to the LjLink calls. SetPage updates both
 * status texts, refreshes fader and button displays, and enables the ignore-page option only on
 * page 1. The DMX setters store levels in core.state.dmx_levels and notify the window.
 */
#include "dispatch/commands.h"

#include "dispatch/editors.h"
#include "dispatch/feedback.h"
#include "dispatch/sendto_lj.h"
#include "model/int_text.h"

namespace tessaro {

// Any other kind or command is ignored without a message.
void ExecuteAction(Core& core, TActionRec action) {
    if (action.kind == "intcmd") {
        if (action.command == "pagechange") {
            SetPage(core, StrToInt(action.object.view()));
        } else if (action.command == "page+") {
            PageUp(core);
        } else if (action.command == "page-") {
            PageDown(core);
        }
        return;
    }
    if (!(action.kind == "lj" && action.command == "execcmd")) return;

    LjLink& lj = *core.lj;
    // The number is parsed only when a branch sends it, so an action with an unknown object or
    // state never parses it.
    const auto number = [&action] { return StrToInt(action.number.view()); };
    if (action.object == "seq") {
        if (action.state == "on") {
            lj.SendSeqOn(number());
        } else if (action.state == "off") {
            lj.SendSeqOff(number());
        }
    } else if (action.object == "cue") {
        lj.SendCue(number());
    } else if (action.object == "cuelist") {
        lj.SendCuelist(number());
    } else if (action.object == "bgcue") {
        lj.SendBGCue(number());
    } else if (action.object == "hotkey") {
        if (action.state == "press") {
            lj.SendHotkeyDown(number());
        } else if (action.state == "release") {
            lj.SendHotkeyUp(number());
        }
    }
}

std::string PageText(const Core& core, int page) {
    return "P " + std::to_string(page) + " - " + core.show.page(page).label.str();
}

void SetPage(Core& core, std::int32_t page) {
    // Only a damaged show file can ask for a page that does not exist.
    if (page < 1 || page > kPageCount) return;
    core.state.current_page = page;
    const std::string text = PageText(core, page);
    core.status.Label13 = text;
    core.status.lbl_currentpage = text;
    core.notices.notify(Changed::StatusTexts);
    RefreshFaderPositions(core);
    RefreshButtonLeds(core);
    ShowFaderDetails(core);
    ShowButtonDetails(core);
    // The ignore-page option can be set only while page 1 is shown.
    core.button_editor.ignorepage_enabled = page == 1;
    core.fader_editor.ignorepage_enabled = page == 1;
    core.notices.notify(Changed::ButtonEditor);
    core.notices.notify(Changed::FaderEditor);
}

void PageUp(Core& core) {
    if (core.state.current_page < kPageCount) SetPage(core, core.state.current_page + 1);
}

void PageDown(Core& core) {
    if (core.state.current_page > 1) SetPage(core, core.state.current_page - 1);
}

void SetDmxLevel(Core& core, std::int32_t channel, std::int32_t value) {
    // A standard fader at position 127 gives 2 * 127 = 254, which becomes 255, so a fader pushed
    // fully up gives full DMX.
    SetDmxLevelExact(core, channel, value == 254 ? 255 : value);
}

void SetDmxLevelExact(Core& core, std::int32_t channel, std::int32_t value) {
    // Channels outside 1..kDmxChannels are dropped; channel n is stored at index n-1.
    if (channel < 1 || channel > kDmxChannels) return;
    core.state.dmx_levels[channel - 1] = value;
    core.notices.notify(Changed::DmxLevels);
}

void SetFaderLevel(Core& core, int fader) {
    const TFaderRec& rec = core.faderRecord(fader);
    const ControlKind kind = KindOf(core.device.fader(fader));
    if (kind == ControlKind::Standard) {
        SetDmxLevel(core, rec.dmxpatch, 2 * rec.position);
        return;
    }
    // A 14-bit fader keeps its full resolution while the position still agrees with it.
    const FineFaderState& fine = core.state.fine_faders[fader - 1];
    SetDmxLevelExact(core, rec.dmxpatch, FineLevel(FineValue(rec.position, fine)));
}

}  // namespace tessaro
