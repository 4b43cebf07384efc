// The OLA output against a real olad of the test's own (tests/ola/olad.h): the levels read
// back through OLA's client API after fader moves and a show load, olad ended and started
// again, absent at start and hung, and that nothing of it leaves this machine.
#include "tests/ola/olad.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "platform/ola/ola_output.h"
#include "tests/ola/ola_probe.h"
#include "tests/ola/ola_program.h"

namespace tessaro::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kUniverse = 3;

// Polls olad (10 ms apart) until channel `channel` of the universe holds `level`.
bool UniverseHolds(std::uint16_t port, int channel, int level,
                   std::chrono::milliseconds limit = 20s) {
    return WaitFor(
        [&] {
            OlaProbe probe(port);
            const auto levels = probe.Levels(kUniverse);
            return levels && (*levels)[static_cast<std::size_t>(channel - 1)] == level;
        },
        limit);
}

UniverseOutputFactory OlaFactory() {
    return platform::CreateOlaOutput;
}

std::string OlaSettings(std::uint16_t port) {
    return "[ola]\nenabled=1\nuniverse=" + std::to_string(kUniverse) +
           "\nport=" + std::to_string(port) + "\n";
}

class OladTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NO_THROW(olad.Start()); }
    Olad olad{kUniverse};
};

TEST_F(OladTest, TheTestsOladRunsOnlyDummyPatchedToTheUniverseAndUsesLoopbackOnly) {
    EXPECT_EQ(olad.EnabledPluginFiles(), std::vector<std::string>{"ola-dummy.conf"});
    OlaProbe probe(olad.port());
    ASSERT_TRUE(probe.connected());
    EXPECT_EQ(probe.ActivePlugins(), std::vector<std::string>{"Dummy"});
    EXPECT_EQ(probe.DummyOutputUniverses(), std::vector<std::uint32_t>{kUniverse});
    const auto sockets = olad.InternetSockets();
    EXPECT_FALSE(sockets.empty()) << "its RPC port at least";
    EXPECT_TRUE(olad.OnlyLoopbackSockets()) << ::testing::PrintToString(sockets);
}

TEST_F(OladTest, AFaderMoveAndAShowLoadArriveInTheUniverse) {
    OlaProgram p(OlaFactory());
    p.Create(OlaSettings(olad.port()));
    EXPECT_TRUE(p.StatusBecomes("Online"));
    p.core().show.fader(1, 1).dmxpatch = 1;
    p.core().show.fader(1, 2).dmxpatch = 512;
    p.Move(1, 64);
    p.Move(2, 127);
    ASSERT_TRUE(p.LjRecords(2));
    EXPECT_TRUE(UniverseHolds(olad.port(), 1, 128));
    EXPECT_TRUE(UniverseHolds(olad.port(), 512, 255));

    auto show = std::make_unique<Show>();
    show->fader(2, 5).dmxpatch = 40;
    show->fader(2, 5).position = 33;
    show->fader(16, 128).dmxpatch = 1;
    show->fader(16, 128).position = 0;
    p.program->app.LoadShowImage(show->bytes());
    EXPECT_TRUE(UniverseHolds(olad.port(), 40, 66));
    EXPECT_TRUE(UniverseHolds(olad.port(), 1, 0));
    EXPECT_TRUE(UniverseHolds(olad.port(), 512, 255));  // kept: no fader of the show drives it
}

TEST_F(OladTest, OladEndedAndStartedAgainGetsTheCurrentLevelsWithoutAnyNewEvent) {
    OlaProgram p(OlaFactory());
    p.Create(OlaSettings(olad.port()));
    p.core().show.fader(1, 3).dmxpatch = 100;
    p.Move(3, 50);
    ASSERT_TRUE(p.LjRecords(1));
    ASSERT_TRUE(UniverseHolds(olad.port(), 100, 100));

    olad.Stop();
    EXPECT_TRUE(p.StatusBecomes("No olad"));
    p.Move(3, 60);  // while olad is away
    ASSERT_TRUE(p.LjRecords(2));
    olad.Start();  // a fresh olad: its universe starts dark
    EXPECT_TRUE(p.StatusBecomes("Online"));
    EXPECT_TRUE(UniverseHolds(olad.port(), 100, 120));
}

TEST(OladAbsent, AtStartTheProgramRunsOnShowsItAndTakesOladUpWhenItComes) {
    Olad olad(kUniverse);  // configured, not started: nothing listens at its port
    OlaProgram p(OlaFactory());
    p.Create(OlaSettings(olad.port()));
    EXPECT_TRUE(p.StatusBecomes("No olad"));
    p.core().show.fader(1, 1).dmxpatch = 7;
    for (int value = 0; value < 100; ++value) p.Move(1, value);
    EXPECT_TRUE(p.LjRecords(100)) << "MIDI handling stalled without olad";

    ASSERT_NO_THROW(olad.Start());
    EXPECT_TRUE(p.StatusBecomes("Online"));
    EXPECT_TRUE(UniverseHolds(olad.port(), 7, 198));
}

TEST_F(OladTest, AHungOladStallsNeitherMidiNorLjAndGetsTheLatestLevelsWhenItWakes) {
    OlaProgram p(OlaFactory());
    p.Create(OlaSettings(olad.port()));
    ASSERT_TRUE(p.StatusBecomes("Online"));
    p.core().show.fader(1, 4).dmxpatch = 20;

    olad.Pause();
    // The user-interface thread handles every message while olad cannot answer; a guard
    // thread reports a stall instead of letting the test hang.
    auto handled = std::async(std::launch::async, [&] {
        for (int value = 0; value <= 127; ++value) p.Move(4, value);
        for (int value = 126; value >= 3; --value) p.Move(4, value);
        return p.LjRecords(128 + 124);
    });
    ASSERT_EQ(handled.wait_for(60s), std::future_status::ready) << "MIDI handling stalled";
    EXPECT_TRUE(handled.get());
    EXPECT_EQ(p.windows.copies.back().bytes[kDmxLevelsOffset + 19], 6);
    EXPECT_TRUE(p.StatusBecomes("No answer"));

    olad.Resume();
    EXPECT_TRUE(p.StatusBecomes("Online"));
    EXPECT_TRUE(UniverseHolds(olad.port(), 20, 6));
}

TEST_F(OladTest, ABurstSendsAtMostOneFramePerRefreshPeriodAndAlwaysItsLastLevels) {
    platform::OlaOutputOptions options;
    options.universe = kUniverse;
    options.port = olad.port();
    platform::OlaOutput output(options, {});
    ASSERT_TRUE(WaitFor([&] { return output.state() == platform::UniverseState::Online; }));
    const std::uint64_t before = output.answered_frames();

    const auto start = std::chrono::steady_clock::now();
    platform::UniverseLevels levels{};
    constexpr int kLast = 1999;
    for (int i = 0; i <= kLast; ++i) {
        levels[0] = static_cast<std::uint8_t>(i);
        levels[1] = static_cast<std::uint8_t>(i >> 8);
        output.SendLevels(levels);
    }
    ASSERT_TRUE(UniverseHolds(olad.port(), 1, kLast & 0xFF)) << "the burst's last levels";
    EXPECT_TRUE(UniverseHolds(olad.port(), 2, kLast >> 8));
    // olad answers a frame after applying it: the count may lag behind the universe.
    EXPECT_TRUE(WaitFor([&] { return output.answered_frames() > before; })) << "no frame answered";
    const auto frames = output.answered_frames() - before;
    const auto elapsed = std::chrono::steady_clock::now() - start;  // after the count
    // However slow this machine was, no more frames than refresh periods went by.
    EXPECT_LE(frames, static_cast<std::uint64_t>(elapsed / options.frame_period) + 2)
        << frames << " frames in " << std::chrono::duration<double>(elapsed).count() << " s";
}

}  // namespace
}  // namespace tessaro::testing
