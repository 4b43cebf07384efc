/*
 * LjLink sends to LJ on one of two paths, chosen on every call by whether sender_ exists. The
 * direct path sends through windows_ on the calling thread, and takes LJ's window and status from
 * the look-up and from IsLost. The threaded path queues on an LjSender. Its reports come back
 * through a UI wake into TakeSenderReport, and last_report_ then drives the status text.
 * SendDmxFrame rebuilds the whole record from dmx_levels on each call and also feeds the optional
 * local universe.
 */
#include "dispatch/sendto_lj.h"

#include <chrono>
#include <string>

namespace tessaro {

namespace {

// Past this, the list releases at program end are given up (LJ is hung or gone).
constexpr std::chrono::milliseconds kFinishLimit{2000};

}  // namespace

// ("No answer", 3) gives "No answer, 3 not delivered"; a count of zero or below gives the state
// alone.
std::string LjStatusText(const char* state, int not_delivered) {
    if (not_delivered <= 0) return state;
    return std::string(state) + ", " + std::to_string(not_delivered) + " not delivered";
}

LjLink::LjLink(Core& core, platform::WindowMessages& windows) : core_(core), windows_(windows) {}

LjLink::~LjLink() {
    // The sender goes first because its thread's callback holds a raw pointer to the wake. Ending
    // the thread before the wake is destroyed keeps that pointer from dangling.
    sender_.reset();
    sender_wake_.reset();
}

void LjLink::SendOnThread(platform::WindowMessages& sending, platform::UiThread& ui) {
    // The old sender must end before sender_wake_ is replaced, since its callback points at the
    // old wake.
    sender_.reset();
    // The callback runs on the sending thread and only raises the wake. TakeSenderReport then runs
    // on the UI thread.
    sender_wake_ = ui.CreateWake([this] { TakeSenderReport(); });
    sender_ = std::make_unique<LjSender>(sending, kLjWindowClass,
                                         [wake = sender_wake_.get()] { wake->Raise(); });
}

void LjLink::FinishSending() {
    if (sender_) sender_->Finish(kFinishLimit);
}

void LjLink::TakeSenderReport() {
    if (!sender_) return;
    last_report_ = sender_->TakeReport();
    core_.state.lj_window = last_report_.window;
    core_.state.lj_online = last_report_.window != 0;
    // Dropped lines move into the history. window, lost, slow and not_delivered stay in
    // last_report_ for UpdateLjStatus.
    for (std::string& line : last_report_.dropped)
        core_.status.input_history.append(std::move(line));
    if (!last_report_.dropped.empty()) core_.notices.notify(Changed::InputHistory);
    UpdateLjStatus();
    core_.notices.notify(Changed::StatusTexts);
}

void LjLink::LookUpTick() {
    if (sender_) {
        // This only queues a look-up. The status updated below still reflects the previous report
        // until the thread reports again.
        sender_->LookUp();
    } else {
        core_.state.lj_window = windows_.FindWindow(kLjWindowClass);
        core_.state.lj_online = core_.state.lj_window != 0;
    }
    UpdateLjStatus();
    core_.notices.notify(Changed::StatusTexts);
    // An empty reason means the link works. The box appears at most once per LjLink.
    if (!unavailable_reported_) {
        const std::string reason = windows_.UnavailableReason();
        if (!reason.empty() && core_.messages != nullptr) {
            unavailable_reported_ = true;  // before the box: its event loop runs further ticks
            core_.messages->ShowError("LJ cannot be reached: " + reason + ".");
        }
    }
    // The DMX record goes out on every tick, whether or not any level changed.
    SendDmxFrame();
}

bool LjLink::UpdateLjStatus() {
    std::string text;
    if (sender_) {
        const LjSendReport& r = last_report_;
        // Offline wins over everything else, then No answer, then Slow. A found window that is
        // both lost and slow shows "No answer".
        text = LjStatusText(r.window == 0 ? kLjOffline
                            : r.lost      ? kLjNoAnswer
                            : r.slow      ? kLjSlow
                                          : kLjOnline,
                            r.not_delivered);
    } else {
        text = !core_.state.lj_online                   ? kLjOffline
               : windows_.IsLost(core_.state.lj_window) ? kLjNoAnswer
                                                        : kLjOnline;
    }
    if (core_.status.lbl_lj_status == text) return false;
    core_.status.lbl_lj_status = text;
    return true;
}

void LjLink::ShowIfUnanswered() {
    if (sender_) return;  // the sending thread reports
    // Only an online LJ is checked here; the offline text comes from the look-up.
    if (core_.state.lj_online && UpdateLjStatus()) core_.notices.notify(Changed::StatusTexts);
}

void LjLink::Command(std::uint32_t msg, std::int32_t wParam, std::int32_t lParam,
                     std::string text) {
    if (sender_) {
        // text is copied into the call because it is moved into the label afterwards. The press is
        // stamped now, so time spent in the queue counts against kCommandLimit.
        sender_->Command(msg, wParam, lParam, text, LjSender::Clock::now());
    } else {
        windows_.SendMessage(core_.state.lj_window, msg, wParam, lParam);
    }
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
        // Every flag byte is 1. The level byte keeps only the low 8 bits, so a stored 300 goes out
        // as 44.
        frame_[kDmxFlagsOffset + k - 1] = 1;
        frame_[kDmxLevelsOffset + k - 1] =
            static_cast<std::uint8_t>(core_.state.dmxLevel(k) & 0xFF);
    }
    static_assert(static_cast<std::size_t>(kDmxChannels) == platform::kUniverseChannels);
    if (universe_ != nullptr) {
        universe_->SendLevels(std::span<const std::uint8_t, platform::kUniverseChannels>(
            frame_.data() + kDmxLevelsOffset, platform::kUniverseChannels));
    }
    if (sender_) {
        // The threaded path returns here because the sending thread reports on its own, so
        // ShowIfUnanswered is not needed.
        sender_->Dmx(main_window_, ljmsg::kDmxInDataId, frame_);
        return;
    }
    // main_window_ is named as the sender of the record.
    windows_.SendCopyData(core_.state.lj_window, main_window_, {ljmsg::kDmxInDataId, frame_});
    ShowIfUnanswered();
}

void LjLink::SendListMessages(const std::array<std::int32_t, 5>& codes) {
    for (std::int32_t code : codes) {
        // Each of the five codes is its own message, and each carries the command list window's
        // handle narrowed to 32 bits.
        const auto window = static_cast<std::int32_t>(command_list_window_);
        if (sender_) {
            sender_->Message(ljmsg::kListRequest, code, window);
        } else {
            windows_.SendMessage(core_.state.lj_window, ljmsg::kListRequest, code, window);
        }
    }
    ShowIfUnanswered();
}

void LjLink::RequestCommandLists() {
    SendListMessages(ljmsg::kRequestCodes);
}

void LjLink::ReleaseCommandLists() {
    SendListMessages(ljmsg::kReleaseCodes);
}

}  // namespace tessaro
