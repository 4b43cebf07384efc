#pragma once
// The universe of tests that need no daemon: keeps every frame handed to it and plays
// whatever state the test sets.

#include <algorithm>
#include <atomic>
#include <functional>
#include <utility>
#include <vector>

#include "platform/dmx_universe.h"

namespace tessaro::platform {

class RecordingUniverse final : public DmxUniverseOutput {
  public:
    explicit RecordingUniverse(std::function<void()> state_changed = {})
        : state_changed_(std::move(state_changed)) {}

    void SendLevels(std::span<const std::uint8_t, kUniverseChannels> levels) override {
        UniverseLevels frame{};
        std::copy(levels.begin(), levels.end(), frame.begin());
        frames.push_back(frame);
    }
    UniverseState state() const override { return state_.load(); }

    // As the real one does, from whichever thread the test likes.
    void SetState(UniverseState state) {
        if (state_.exchange(state) != state && state_changed_) state_changed_();
    }

    std::vector<UniverseLevels> frames;

  private:
    std::function<void()> state_changed_;
    std::atomic<UniverseState> state_{UniverseState::Connecting};
};

}  // namespace tessaro::platform
