#pragma once
// The OLA output beside the LJ link: started, restarted (another universe or port) or
// stopped as the [ola] settings say whenever they are read or changed, and its state shown
// in the status text `lbl_ola_status`. The output reports its state from its own thread;
// the text changes on the user-interface thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "model/core.h"
#include "platform/dmx_universe.h"
#include "platform/ui_post.h"

namespace tessaro {

class LjLink;

// Makes the output of one universe at one olad port; `state_changed` may run on any thread.
using UniverseOutputFactory = std::function<std::unique_ptr<platform::DmxUniverseOutput>(
    std::uint32_t universe, std::uint16_t port, std::function<void()> state_changed)>;

// The status text: "Off" while disabled, "Not available" where this build has no OLA,
// else "Connecting", "Online", "No olad" or "No answer".
std::string OlaStatusText(bool enabled, const platform::DmxUniverseOutput* output);

class OlaLink {
  public:
    // On the user-interface thread. No factory: a build without OLA.
    OlaLink(Core& core, LjLink& lj, platform::UiThread& ui, UniverseOutputFactory factory);
    ~OlaLink();
    OlaLink(const OlaLink&) = delete;
    OlaLink& operator=(const OlaLink&) = delete;

    // Follows core.settings; a new output gets the current levels at once.
    void Apply();
    platform::DmxUniverseOutput* output() const { return output_.get(); }

  private:
    void ShowState();

    Core& core_;
    LjLink& lj_;
    UniverseOutputFactory factory_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::unique_ptr<platform::PostTarget> wake_;  // outlives the output, which posts to it
    std::unique_ptr<platform::DmxUniverseOutput> output_;
    std::uint32_t universe_ = 0;
    std::uint16_t port_ = 0;
};

}  // namespace tessaro
