#pragma once
// The test's own view of olad through OLA's client API: a connection of its own, each call
// waiting (at most a guard time, against a stuck test) for olad's answer.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/dmx_universe.h"

namespace tessaro::testing {

class OlaProbe {
  public:
    explicit OlaProbe(std::uint16_t port);
    ~OlaProbe();
    OlaProbe(const OlaProbe&) = delete;
    OlaProbe& operator=(const OlaProbe&) = delete;

    bool connected() const;

    // The universe's 512 levels as olad holds them (missing channels read 0); none when olad
    // does not answer.
    std::optional<platform::UniverseLevels> Levels(std::uint32_t universe);
    // Names of the plugins olad runs; none when olad does not answer.
    std::optional<std::vector<std::string>> ActivePlugins();
    // The universes the Dummy device's output ports are patched to.
    std::optional<std::vector<std::uint32_t>> DummyOutputUniverses();

    // A bare libola send of one frame, answered by olad (the benchmark's baseline).
    bool SendAndWait(std::uint32_t universe, const platform::UniverseLevels& levels);

  private:
    struct Impl;
    Impl* impl_;
};

}  // namespace tessaro::testing
