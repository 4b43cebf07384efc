// The whole program from a control surface to the lights: the real `tessaro` on the
// offscreen platform, configured only through its settings file; a control surface of the
// tests on the end-to-end tests' private JACK server (a CTest fixture); an olad of its own.
// A fader moved on the surface arrives as its patched channel's level in the universe.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "device/device_file.h"
#include "model/show.h"
#include "tests/midi/jack_surface.h"
#include "tests/ola/ola_probe.h"
#include "tests/ola/olad.h"
#include "tests/support/child_process.h"

namespace tessaro::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kStatus = 176, kData1 = 7, kChannel = 10;
constexpr std::uint32_t kUniverse = 5;
constexpr const char* kSurface = "ola-e2e-surface";

void WriteBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

bool UniverseHolds(std::uint16_t port, int channel, int level) {
    return WaitFor(
        [&] {
            OlaProbe probe(port);
            const auto levels = probe.Levels(kUniverse);
            return levels && (*levels)[static_cast<std::size_t>(channel - 1)] == level;
        },
        60s);
}

TEST(OlaEndToEnd, AFaderMovedOnAJackSurfaceArrivesAsItsChannelsLevelInTheUniverse) {
    JackSurface surface(kSurface);
    ASSERT_TRUE(surface.ok()) << "no JACK server (the test fixture starts one)";
    Olad olad(kUniverse);
    ASSERT_NO_THROW(olad.Start());

    TempFolder temp;
    const std::string root = temp.path();
    TDeviceDef device{};
    device.faders.count = 2;
    device.fader(1) = {kStatus, kData1, {}};
    WriteBytes(root + "/surface.tsd", BuildDeviceImage(device));
    auto show = std::make_unique<Show>();
    show->fader(1, 1).dmxpatch = kChannel;
    show->fader(1, 1).position = 40;
    WriteBytes(root + "/show.tss", show->bytes());
    // The program keeps its settings beside itself: a copy of it in a folder of our own.
    fs::create_directories(root + "/bin");
    fs::copy_file(TESSARO_PATH, root + "/bin/tessaro");
    std::ofstream(root + "/bin/Tessaro2_GeneralSetup.ini")
        << "[midi]\ndevice=" << kSurface << ":midi\n"
        << "[startup]\nload_last_tessarofile=1\nlast_tessarofile=" << root << "/show.tss\n"
        << "load_last_device=1\nlast_device=" << root << "/surface.tsd\n"
        << "[ola]\nenabled=1\nuniverse=" << kUniverse << "\nport=" << olad.port() << "\n";

    ChildProcess program({root + "/bin/tessaro"},
                         {{"XDG_RUNTIME_DIR", root},
                          {"XDG_CONFIG_HOME", root + "/config"},
                          {"QT_QPA_PLATFORM", "offscreen"}},
                         root + "/tessaro.out");
    auto log = [&] {
        std::ifstream in(root + "/tessaro.out");
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    ASSERT_TRUE(WaitFor([&] { return surface.Connected() || !program.Running(); }, 60s))
        << "tessaro did not open the surface's ports";
    ASSERT_TRUE(program.Running()) << log();
    // The show load's levels first: position 40 gives 80.
    EXPECT_TRUE(UniverseHolds(olad.port(), kChannel, 80)) << log();

    surface.Send({kStatus, kData1, 100});
    EXPECT_TRUE(UniverseHolds(olad.port(), kChannel, 200)) << log();
    EXPECT_TRUE(program.Running()) << log();
    program.Stop();
}

}  // namespace
}  // namespace tessaro::testing
