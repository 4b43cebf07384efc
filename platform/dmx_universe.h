#pragma once
// One DMX universe outside this program (OLA's daemon on Linux): it takes the latest 512
// levels whenever they may have changed and says how its connection stands.
//
// Real implementation: platform/ola (libola's client on a thread of its own). Tests use
// the recording one beside it, or the real one against an olad of their own.

#include <array>
#include <cstdint>
#include <span>

namespace tessaro::platform {

inline constexpr std::size_t kUniverseChannels = 512;
using UniverseLevels = std::array<std::uint8_t, kUniverseChannels>;

enum class UniverseState {
    Connecting,  // not yet known
    Online,      // the daemon took the last frame
    NoDaemon,    // nothing listens at its port; tried again by itself
    NoAnswer,    // connected, but the last frame has not been answered in time
};

class DmxUniverseOutput {
  public:
    virtual ~DmxUniverseOutput() = default;
    // The user-interface thread hands over the latest levels and returns at once, whatever
    // the daemon does; the newest levels always reach the universe in the end.
    virtual void SendLevels(std::span<const std::uint8_t, kUniverseChannels> levels) = 0;
    // Any thread.
    virtual UniverseState state() const = 0;
};

}  // namespace tessaro::platform
