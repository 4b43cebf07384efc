// A flood that overflows the program's input ring while the user-interface thread is busy,
// then a fader pulled to 0 and a press: the fader ends where the surface left it, and the
// loss is shown in the MIDI status and the monitor (the press, lost in the full ring, can
// only be counted).

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/program_core.h"
#include "platform/midi/virtual_midi_system.h"
#include "platform/uipost/test_ui_thread.h"
#include "tests/support/child_process.h"
#include "tests/support/core_fixture.h"
#include "tests/support/packed_message.h"
#include "tests/support/recording_doubles.h"

namespace tessaro::testing {
namespace {

constexpr int kPatchedChannel = 5;

class MidiOverflow : public ::testing::Test {
  protected:
    MidiOverflow() {
        surface_in = midi.AddInput("Surface");
        midi.AddOutput("Surface");
        std::ofstream(dir.path() + "/Tessaro2_GeneralSetup.ini")
            << "[midi]\ndevice=Surface\n[startup]\nload_last_device=0\n";
        program =
            std::make_unique<ProgramCore>(ProgramServices{dir.path(), midi, ui, windows, messages});
        program->app.FormCreate();
        Core& core = program->core;
        core.device.faders.count = 3;
        core.device.fader(1) = {176, 7, {}};  // two faders, one pitch bend
        core.device.fader(2) = {224, 0, {}};
        core.device.buttons.count = 2;
        core.device.button(1) = {144, 60, {}};
        core.show.fader(1, 1).dmxpatch = kPatchedChannel;
        core.show.button(1, 1).press_action = Action("lj", "execcmd", "cue", "", "9");
        windows.lj_window = 9;
        program->lj.LookUpTick();
    }

    // The monitor's lines, oldest first.
    std::vector<std::string> Monitor() const {
        const auto& lines = program->core.status.input_history.lines();
        return {lines.begin(), lines.end()};
    }

    TempFolder dir;
    platform::VirtualMidiSystem midi;
    platform::TestUiThread ui;
    RecordingWindowMessages windows;
    RecordingMessages messages;
    unsigned surface_in = 0;
    std::unique_ptr<ProgramCore> program;
};

TEST_F(MidiOverflow, TheFaderEndsWhereTheSurfaceLeftItAndTheLossIsShown) {
    std::vector<std::uint32_t> flood;
    for (int i = 0; i < 20000; ++i) {
        flood.push_back(Pack(176, 7, 1 + i % 127));
        flood.push_back(Pack(224, i % 128, 64));  // the other fader, a pitch bend
    }
    flood.push_back(Pack(176, 7, 0));
    flood.push_back(Pack(224, 0, 0));
    flood.push_back(Pack(144, 60, 127));
    midi.Stream(surface_in, flood, 0);
    midi.Flush(surface_in);  // all in before the user-interface thread looks
    ui.Drain();

    Core& core = program->core;
    EXPECT_EQ(core.show.fader(1, 1).position, 0);
    EXPECT_EQ(core.state.dmx_levels[kPatchedChannel - 1], 0);
    EXPECT_EQ(core.show.fader(1, 2).position, 0);
    const std::size_t lost = flood.size() - TEventRing::kMaxCapacity;
    EXPECT_EQ(core.status.lbl_midi_status, "Connected, " + std::to_string(lost) + " lost");
    const auto monitor = Monitor();
    EXPECT_NE(std::find(monitor.begin(), monitor.end(),
                        "Input full: " + std::to_string(lost) + " messages lost"),
              monitor.end());
    // The press was lost with the ring full: it was never fired late either.
    EXPECT_TRUE(windows.messages.empty());

    // The input goes on; the total stays in the status.
    midi.Send(surface_in, Pack(176, 7, 64));
    ASSERT_TRUE(ui.RunUntil([&] { return core.show.fader(1, 1).position == 64; }));
    EXPECT_EQ(core.status.lbl_midi_status, "Connected, " + std::to_string(lost) + " lost");
}

}  // namespace
}  // namespace tessaro::testing
