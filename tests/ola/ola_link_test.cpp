// The OLA output beside the LJ link, with the recording universe: which settings start,
// restart and stop it, what it is handed, and the status text it leads to.
#include <gtest/gtest.h>

#include <thread>

#include "dispatch/sendto_lj.h"
#include "platform/ola/recording_universe.h"
#include "tests/ola/ola_program.h"

namespace tessaro::testing {
namespace {

using platform::RecordingUniverse;
using platform::UniverseState;

struct Made {
    std::uint32_t universe;
    std::uint16_t port;
    RecordingUniverse* output;
};

class OlaLinkTest : public ::testing::Test {
  protected:
    UniverseOutputFactory Factory() {
        return
            [this](std::uint32_t universe, std::uint16_t port,
                   std::function<void()> changed) -> std::unique_ptr<platform::DmxUniverseOutput> {
                auto output = std::make_unique<RecordingUniverse>(std::move(changed));
                made.push_back({universe, port, output.get()});
                return output;
            };
    }
    RecordingUniverse& Current() { return *made.back().output; }

    std::vector<Made> made;
    OlaProgram p{Factory()};
};

TEST_F(OlaLinkTest, OffByDefaultNothingIsMadeAndLjAloneGetsTheLevels) {
    p.Create("");
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(p.core().status.lbl_ola_status, "Off");
    EXPECT_EQ(p.program->ola.output(), nullptr);
    p.core().show.fader(1, 1).dmxpatch = 3;
    p.Move(1, 64);
    ASSERT_TRUE(p.LjRecords(1));
    EXPECT_EQ(p.windows.copies.back().bytes[kDmxLevelsOffset + 2], 128);
}

TEST_F(OlaLinkTest, EnabledTheUniverseGetsTheCurrentLevelsAtOnceAndEveryRecordLjGets) {
    p.Create("[ola]\nenabled=1\nuniverse=7\nport=9123\n");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].universe, 7u);
    EXPECT_EQ(made[0].port, 9123);
    ASSERT_EQ(Current().frames.size(), 1u);  // the current levels, before any event
    EXPECT_EQ(Current().frames[0], platform::UniverseLevels{});

    p.core().show.fader(1, 2).dmxpatch = 512;
    p.Move(2, 127);
    p.Move(2, 10);
    ASSERT_TRUE(p.LjRecords(2));
    ASSERT_EQ(Current().frames.size(), 3u);
    EXPECT_EQ(Current().frames[1][511], 255);
    EXPECT_EQ(Current().frames[2][511], 20);
    // LJ's records are unchanged: the same levels, every one of them sent.
    ASSERT_EQ(p.windows.copies.size(), 2u);
    EXPECT_EQ(p.windows.copies[1].dwData, ljmsg::kDmxInDataId);
    EXPECT_EQ(p.windows.copies[1].bytes.size(), kDmxInFrameSize);
    EXPECT_EQ(p.windows.copies[1].bytes[kDmxLevelsOffset + 511], 20);

    // The LJ timer and a show load hand over the record too.
    p.program->app.LjTimerTick();
    EXPECT_EQ(Current().frames.size(), 4u);
    auto show = std::make_unique<Show>();
    show->fader(3, 4).dmxpatch = 9;
    show->fader(3, 4).position = 100;
    p.program->app.LoadShowImage(show->bytes());
    ASSERT_EQ(Current().frames.size(), 5u);
    EXPECT_EQ(Current().frames[4][8], 200);
}

TEST_F(OlaLinkTest, EveryStateOfTheOutputReachesTheStatusTextOnTheUserInterfaceThread) {
    p.Create("[ola]\nenabled=1\n");
    EXPECT_EQ(p.core().status.lbl_ola_status, "Connecting");
    const struct {
        UniverseState state;
        const char* text;
    } cases[] = {{UniverseState::Online, "Online"},
                 {UniverseState::NoDaemon, "No olad"},
                 {UniverseState::NoAnswer, "No answer"},
                 {UniverseState::Online, "Online"}};
    for (const auto& c : cases) {
        // From another thread, as the real output reports.
        std::thread([&] { Current().SetState(c.state); }).join();
        EXPECT_TRUE(p.StatusBecomes(c.text)) << c.text;
    }
}

TEST_F(OlaLinkTest, ChangedSettingsRestartStopAndStartTheOutput) {
    MainWindowCore& app = p.Create("[ola]\nenabled=1\nuniverse=2\n");
    p.core().state.dmx_levels[4] = 77;
    // The same settings read again: the same output goes on.
    app.LoadSettings();
    EXPECT_EQ(made.size(), 1u);
    // Another universe: a new output, with the current levels at once.
    std::ofstream(p.dir / "Tessaro2_GeneralSetup.ini")
        << "[midi]\ndevice=Surface\n[ola]\nenabled=1\nuniverse=3\n";
    app.LoadSettings();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1].universe, 3u);
    EXPECT_EQ(Current().frames.at(0)[4], 77);
    EXPECT_EQ(p.program->ola.output(), made[1].output);
    // Off: the output goes, LJ alone gets the levels.
    p.core().settings.ola_enabled = false;
    p.core().notices.notify(Changed::Settings);
    EXPECT_EQ(p.program->ola.output(), nullptr);
    EXPECT_EQ(p.core().status.lbl_ola_status, "Off");
    p.program->app.LjTimerTick();
    EXPECT_EQ(p.windows.copies.size(), 1u);
}

TEST(OlaLinkWithoutOla, EnabledInABuildWithoutOlaSaysSo) {
    OlaProgram p;  // no factory
    p.Create("[ola]\nenabled=1\n");
    EXPECT_EQ(p.core().status.lbl_ola_status, "Not available");
    EXPECT_EQ(p.program->ola.output(), nullptr);
}

}  // namespace
}  // namespace tessaro::testing
