#pragma once
// The DMX universe in OLA's daemon: libola's client on a thread of its own. The
// user-interface thread only drops the latest levels into a mailbox (latest wins); the
// thread connects, sends at most one frame per DMX refresh period, waits for olad's
// answer before the next, and connects again by itself after olad has gone.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/dmx_universe.h"

namespace tessaro::platform {

struct OlaOutputOptions {
    std::uint32_t universe = 1;
    std::uint16_t port = 9010;  // olad's RPC port (olad --rpc-port)
    // One DMX refresh period (44 frames a second): at most one frame in each.
    std::chrono::microseconds frame_period{22700};
    // How often an absent olad is looked for again.
    std::chrono::milliseconds retry_period{500};
    // A frame not answered within this makes the state NoAnswer.
    std::chrono::milliseconds answer_limit{1000};
};

class OlaOutput final : public DmxUniverseOutput {
  public:
    // `state_changed` runs on the output's own thread after each change of state().
    OlaOutput(const OlaOutputOptions& options, std::function<void()> state_changed);
    ~OlaOutput() override;  // ends the thread; never waits on olad
    OlaOutput(const OlaOutput&) = delete;
    OlaOutput& operator=(const OlaOutput&) = delete;

    void SendLevels(std::span<const std::uint8_t, kUniverseChannels> levels) override;
    UniverseState state() const override;

    // Frames olad has answered so far (for tests and benchmarks).
    std::uint64_t answered_frames() const;

  private:
    class Worker;
    std::unique_ptr<Worker> worker_;
};

// With the default periods; the shape of the program's UniverseOutputFactory.
std::unique_ptr<DmxUniverseOutput> CreateOlaOutput(std::uint32_t universe, std::uint16_t port,
                                                   std::function<void()> state_changed);

}  // namespace tessaro::platform
