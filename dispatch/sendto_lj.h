#pragma once
// Everything this program sends to LJ: the look-up of LJ's main window, the seven
// commands, the DMX-in record and the list requests and releases.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "dispatch/lj_sender.h"
#include "model/core.h"
#include "platform/dmx_universe.h"
#include "platform/ui_post.h"
#include "platform/window_messages.h"

namespace tessaro {

inline constexpr char kLjWindowClass[] = "TLJMainForm";

// The "LJ Status:" texts: found and answering, not found, found but not answering in time.
inline constexpr char kLjOnline[] = "Online";
inline constexpr char kLjOffline[] = "Offline";
inline constexpr char kLjNoAnswer[] = "No answer";
// Found and answering, but late: commands may be dropped.
inline constexpr char kLjSlow[] = "Slow";

// The "LJ Status:" text, with the number of commands LJ did not get once there are any
// (e.g. "No answer, 3 not delivered").
std::string LjStatusText(const char* state, int not_delivered);

namespace ljmsg {
inline constexpr std::uint32_t kCuelist = 2025;
inline constexpr std::uint32_t kCue = 2026;
inline constexpr std::uint32_t kSeq = 2028;
inline constexpr std::uint32_t kBGCue = 2029;
inline constexpr std::uint32_t kHotkeyDown = 2030;
inline constexpr std::uint32_t kHotkeyUp = 2031;
inline constexpr std::uint32_t kListRequest = 2624;  // LJ_LIST_REQUEST, also the release
inline constexpr std::uint32_t kDmxInDataId = 268;   // DMX_IN_DATA_ID
inline constexpr std::array<std::int32_t, 5> kRequestCodes{263, 264, 265, 266, 261};
inline constexpr std::array<std::int32_t, 5> kReleaseCodes{310, 311, 312, 313, 314};
}  // namespace ljmsg

// The DMX-in record: 64 reserved bytes, 512 flag bytes (always 1), 512 level bytes.
inline constexpr std::size_t kDmxInFrameSize = 1088;
inline constexpr std::size_t kDmxFlagsOffset = 64;
inline constexpr std::size_t kDmxLevelsOffset = 576;
using DmxInFrame = std::array<std::uint8_t, kDmxInFrameSize>;

class LjLink {
  public:
    LjLink(Core& core, platform::WindowMessages& windows);
    ~LjLink();

    // From now on every send to LJ runs on a thread of its own through `sending` (a link
    // of its own, used by that thread only); the status follows that thread's reports.
    // Without it, sends run on the calling thread and wait there.
    void SendOnThread(platform::WindowMessages& sending, platform::UiThread& ui);
    // Program end: waits until what was queued (the list releases) has gone to LJ, within
    // a bounded time, and ends the sending thread.
    void FinishSending();

    // Our own windows that LJ sees as senders: the main window (wParam of the DMX
    // record) and the command list window (lParam of list requests and releases).
    void SetMainWindow(WindowHandle window) { main_window_ = window; }
    void SetCommandListWindow(WindowHandle window) { command_list_window_ = window; }
    // Beside LJ, every DMX-in record's levels also go to this universe (none: LJ only).
    void SetUniverseOutput(platform::DmxUniverseOutput* universe) { universe_ = universe; }

    // The 500 ms tick: find LJ, show "Online", "Offline" or "No answer", send the DMX-in
    // record. The first tick on a link that cannot work says why, once, in an error box.
    void LookUpTick();

    void SendCuelist(std::int32_t n);
    void SendCue(std::int32_t n);
    void SendSeqOn(std::int32_t n);
    void SendSeqOff(std::int32_t n);  // LJ receives -1, -1; n only in the status text
    void SendBGCue(std::int32_t n);
    void SendHotkeyDown(std::int32_t n);
    void SendHotkeyUp(std::int32_t n);

    // Rebuilds the record from dmx_levels and hands it to LJ.
    void SendDmxFrame();
    void RequestCommandLists();  // "Update"
    void ReleaseCommandLists();  // the command list window goes away

    const DmxInFrame& frame() const { return frame_; }

  private:
    void Command(std::uint32_t msg, std::int32_t wParam, std::int32_t lParam, std::string text);
    // Puts the LJ status text in line with the last look-up and LJ's last answer; true when
    // the text changed.
    bool UpdateLjStatus();
    // After a send: a send that gave up shows at once, not at the next tick.
    void ShowIfUnanswered();
    // The sending thread reported: status, LJ's window, commands LJ did not get.
    void TakeSenderReport();
    void SendListMessages(const std::array<std::int32_t, 5>& codes);

    Core& core_;
    platform::WindowMessages& windows_;
    WindowHandle main_window_ = 0;
    WindowHandle command_list_window_ = 0;
    DmxInFrame frame_{};
    bool unavailable_reported_ = false;
    platform::DmxUniverseOutput* universe_ = nullptr;
    // The sending thread's wake-up is destroyed after the thread has ended.
    std::unique_ptr<platform::WakeTarget> sender_wake_;
    std::unique_ptr<LjSender> sender_;
    LjSendReport last_report_;
};

}  // namespace tessaro
