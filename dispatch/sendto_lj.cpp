#include "dispatch/sendto_lj.h"

#include <string>

namespace tessaro {

LjLink::LjLink(Core& core, platform::WindowMessages& windows) : core_(core), windows_(windows) {}

void LjLink::LookUpTick() {
    core_.state.lj_window = windows_.FindWindow(kLjWindowClass);
    core_.state.lj_online = core_.state.lj_window != 0;
    UpdateLjStatus();
    core_.notices.notify(Changed::StatusTexts);
    if (!unavailable_reported_) {
        const std::string reason = windows_.UnavailableReason();
        if (!reason.empty() && core_.messages != nullptr) {
            unavailable_reported_ = true;  // before the box: its event loop runs further ticks
            core_.messages->ShowError("LJ cannot be reached: " + reason + ".");
        }
    }
    SendDmxFrame();
}

bool LjLink::UpdateLjStatus() {
    const char* text = !core_.state.lj_online                   ? kLjOffline
                       : windows_.IsLost(core_.state.lj_window) ? kLjNoAnswer
                                                                : kLjOnline;
    if (core_.status.lbl_lj_status == text) return false;
    core_.status.lbl_lj_status = text;
    return true;
}

void LjLink::ShowIfUnanswered() {
    if (core_.state.lj_online && UpdateLjStatus()) core_.notices.notify(Changed::StatusTexts);
}

void LjLink::Command(std::uint32_t msg, std::int32_t wParam, std::int32_t lParam,
                     std::string text) {
    windows_.SendMessage(core_.state.lj_window, msg, wParam, lParam);
    core_.status.lbl_lj_cmd = std::move(text);
    if (core_.state.lj_online) UpdateLjStatus();
    core_.notices.notify(Changed::StatusTexts);
}

void LjLink::SendCuelist(std::int32_t n) {
    Command(ljmsg::kCuelist, n, 1, "Cuelist : " + std::to_string(n));
}
void LjLink::SendCue(std::int32_t n) {
    Command(ljmsg::kCue, n, 1, "Cue : " + std::to_string(n));
}
void LjLink::SendSeqOn(std::int32_t n) {
    Command(ljmsg::kSeq, n, 1, "Seq on : " + std::to_string(n));
}
void LjLink::SendSeqOff(std::int32_t n) {
    Command(ljmsg::kSeq, -1, -1, "Seq off : " + std::to_string(n));
}
void LjLink::SendBGCue(std::int32_t n) {
    Command(ljmsg::kBGCue, n, 1, "BGCue : " + std::to_string(n));
}
void LjLink::SendHotkeyDown(std::int32_t n) {
    Command(ljmsg::kHotkeyDown, n, 0, "Hotkey down : " + std::to_string(n));
}
void LjLink::SendHotkeyUp(std::int32_t n) {
    Command(ljmsg::kHotkeyUp, n, 0, "Hotkey up : " + std::to_string(n));
}

void LjLink::SendDmxFrame() {
    for (int k = 1; k <= kDmxChannels; ++k) {
        frame_[kDmxFlagsOffset + k - 1] = 1;
        frame_[kDmxLevelsOffset + k - 1] =
            static_cast<std::uint8_t>(core_.state.dmxLevel(k) & 0xFF);
    }
    static_assert(static_cast<std::size_t>(kDmxChannels) == platform::kUniverseChannels);
    if (universe_ != nullptr) {
        universe_->SendLevels(std::span<const std::uint8_t, platform::kUniverseChannels>(
            frame_.data() + kDmxLevelsOffset, platform::kUniverseChannels));
    }
    windows_.SendCopyData(core_.state.lj_window, main_window_, {ljmsg::kDmxInDataId, frame_});
    ShowIfUnanswered();
}

void LjLink::RequestCommandLists() {
    for (std::int32_t code : ljmsg::kRequestCodes) {
        windows_.SendMessage(core_.state.lj_window, ljmsg::kListRequest, code,
                             static_cast<std::int32_t>(command_list_window_));
    }
    ShowIfUnanswered();
}

void LjLink::ReleaseCommandLists() {
    for (std::int32_t code : ljmsg::kReleaseCodes) {
        windows_.SendMessage(core_.state.lj_window, ljmsg::kListRequest, code,
                             static_cast<std::int32_t>(command_list_window_));
    }
    ShowIfUnanswered();
}

}  // namespace tessaro
