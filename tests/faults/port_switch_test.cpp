// Presses while the operator opens the options window and presses "OK" again and again, on
// the virtual MIDI system with the program's real components and its port worker: with the
// same device the input stays open, and no press is lost; with another device the new
// input is open before the old one lets go.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/general_options.h"
#include "app/program_core.h"
#include "platform/midi/virtual_midi_system.h"
#include "platform/uipost/test_ui_thread.h"
#include "tests/support/child_process.h"
#include "tests/support/packed_message.h"
#include "tests/support/recording_doubles.h"

namespace tessaro::testing {
namespace {

using namespace std::chrono_literals;

class PortSwitch : public ::testing::Test {
  protected:
    PortSwitch() {
        surface_in = midi.AddInput("Surface");
        midi.AddOutput("Surface");
        other_in = midi.AddInput("Other");
        midi.AddOutput("Other");
    }
    MainWindowCore& Start() {
        std::ofstream(dir.path() + "/Tessaro2_GeneralSetup.ini")
            << "[midi]\ndevice=Surface\n[startup]\nload_last_device=0\n";
        ProgramServices services{dir.path(), midi, ui, windows, messages};
        services.port_worker = CreateThreadPortWorker;
        program = std::make_unique<ProgramCore>(services);
        program->app.FormCreate();
        EXPECT_TRUE(ui.RunUntil([&] { return Status() == "Connected"; }));
        return program->app;
    }
    const std::string& Status() const { return program->core.status.lbl_midi_status; }
    std::uint64_t Received() const { return program->core.status.input_history.appended(); }
    // The options window opened and closed with "OK - Save", as the operator does.
    void OptionsOk(const std::string& device) {
        GeneralOptionsFields fields;
        GeneralOptionsShow(program->app, fields);
        fields.ComboBox1 = device;
        GeneralOptionsOkSave(program->app, fields);
        ui.RunUntil([] { return false; }, 30ms);
    }
    static std::vector<std::uint32_t> Presses(int count) {
        std::vector<std::uint32_t> presses;
        for (int i = 0; i < count; ++i) presses.push_back(Pack(144, i % 128, 1 + i % 127));
        return presses;
    }

    TempFolder dir;
    platform::VirtualMidiSystem midi;
    platform::TestUiThread ui;
    RecordingWindowMessages windows;
    RecordingMessages messages;
    unsigned surface_in = 0, other_in = 0;
    std::unique_ptr<ProgramCore> program;
};

TEST_F(PortSwitch, PressesDuringRepeatedOkWithTheSameDeviceAreAllReceived) {
    Start();
    const std::uint64_t before = Received();
    constexpr int kPresses = 600;
    midi.Stream(surface_in, Presses(kPresses), 1000);
    for (int ok = 0; ok < 12; ++ok) OptionsOk("Surface");
    midi.Flush(surface_in);
    EXPECT_TRUE(ui.RunUntil([&] { return Received() - before == kPresses; }))
        << Received() - before << " of " << kPresses;
    EXPECT_EQ(midi.Dropped(surface_in), 0u);
    EXPECT_EQ(Status(), "Connected");
    EXPECT_TRUE(messages.errors.empty()) << ::testing::PrintToString(messages.errors);
}

// A press on the old device still queued at the switch and one on the new device once it is
// open: both are handled.
TEST_F(PortSwitch, ANewDeviceIsOpenBeforeTheOldOneLetsGo) {
    MainWindowCore& app = Start();
    midi.Send(surface_in, Pack(144, 1, 1));
    midi.Flush(surface_in);  // in the old input's queue, not yet handled
    program->core.settings.device = "Other";
    app.ConnectMidi();
    EXPECT_TRUE(ui.RunUntil([&] { return !app.PortsBusy(); }));
    EXPECT_EQ(Status(), "Connected");
    midi.Send(other_in, Pack(144, 2, 2));
    midi.Flush(other_in);
    EXPECT_TRUE(
        ui.RunUntil([&] { return program->core.status.lbl_midi_received == "144 - 2 - 2"; }));
    const auto& lines = program->core.status.input_history.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "144 - 1 - 1"), lines.end())
        << "the old device's press was lost";
    EXPECT_EQ(midi.Dropped(other_in), 0u);
    // The old port is closed now: what it would deliver goes nowhere.
    midi.Send(surface_in, Pack(144, 3, 3));
    midi.Flush(surface_in);
    EXPECT_EQ(midi.Dropped(surface_in), 1u);
}

}  // namespace
}  // namespace tessaro::testing
