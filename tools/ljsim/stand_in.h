#pragma once
// LJ's main window as the stand-in plays it: logs every message on stdout, keeps the
// last DMX-in record, answers list requests with copy-data to the asking window.

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>

#include "platform/window_messages.h"
#include "tools/ljsim/sim_lists.h"

namespace tessaro::ljsim {

inline constexpr std::uint32_t kListRequest = 2624;
inline constexpr std::uint32_t kDmxInDataId = 268;
inline constexpr std::size_t kDmxInFrameSize = 1088;
inline constexpr std::size_t kDmxLevelsOffset = 576;

class StandIn : public platform::WindowReceiver {
  public:
    StandIn(platform::WindowMessages& windows, std::FILE* out);

    void SetWindow(WindowHandle window) { window_ = window; }
    // Without a file the built-in show is used. The file is read again on every request,
    // so the show can be changed while the stand-in runs; a file that does not parse
    // leaves the lists as they were.
    void SetListFile(std::string path) { list_file_ = std::move(path); }
    void SetLists(SimLists lists) { lists_ = std::move(lists); }

    // Runs before a message is handled; the stand-in "hangs" inside it when asked to.
    std::function<void()> before_handling;
    // Runs after a message was handled, before its answer goes back (a slow LJ).
    std::function<void()> before_answering;
    // Runs after each handled message (the window redraws).
    std::function<void()> changed;

    std::int32_t OnMessage(std::uint32_t msg, std::int32_t wParam, std::int32_t lParam) override;
    std::int32_t OnCopyData(WindowHandle sender, const platform::CopyData& data) override;

    int handled() const { return handled_; }
    const std::deque<std::string>& last_commands() const { return last_commands_; }
    const std::array<std::uint8_t, 512>& dmx_levels() const { return dmx_levels_; }

  private:
    void Log(const std::string& line);
    void AnswerRequest(std::int32_t request, WindowHandle to);

    platform::WindowMessages& windows_;
    std::FILE* out_;
    WindowHandle window_ = 0;
    std::string list_file_;
    SimLists lists_ = DefaultLists();
    int handled_ = 0;
    std::deque<std::string> last_commands_;
    std::array<std::uint8_t, 512> dmx_levels_{};
};

}  // namespace tessaro::ljsim
