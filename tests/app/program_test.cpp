// The main window's logic over the real MIDI components, on virtual ports whose own
// threads deliver the messages, and the real device file loader.
#include <gtest/gtest.h>

#include "app/general_options.h"
#include "app/program_core.h"
#include "platform/midi/virtual_midi_system.h"
#include "platform/uipost/test_ui_thread.h"
#include "tests/app/app_fixture.h"

namespace tessaro::testing {
namespace {

// Input 0 is Surface In, input 1 is Surface and output 0 is Surface, so settings naming Surface
// select input 1.
struct ProgramFixture {
    ProgramFixture() {
        midi.AddInput("Surface In");
        midi.AddInput("Surface");
        midi.AddOutput("Surface");
    }
    ~ProgramFixture() { std::filesystem::remove_all(dir); }
    MainWindowCore& Create(const std::string& settings) {
        // Empty text writes no file, so the program starts with no settings at all.
        if (!settings.empty()) WriteText(dir / "Tessaro2_GeneralSetup.ini", settings);
        program = std::make_unique<ProgramCore>(
            ProgramServices{dir.string(), midi, ui, windows, messages});
        program->app.FormCreate();
        return program->app;
    }

    std::filesystem::path dir = FreshFolder("program");
    platform::VirtualMidiSystem midi;
    platform::TestUiThread ui;
    RecordingWindowMessages windows;
    RecordingMessages messages;
    std::unique_ptr<ProgramCore> program;
};

TEST(Program, WithoutSettingsTheStartTimerReportsTheMissingDeviceFileAndLoadsNoShow) {
    ProgramFixture f;
    MainWindowCore& app = f.Create("");
    EXPECT_EQ(app.core().status.lbl_midi_status, "No connection");
    // With no settings there is no device file to load. The start tick shows one box and still
    // reports Running.
    app.StartTimerTick();
    EXPECT_EQ(f.messages.boxes,
              std::vector<std::string>{"Device Error: Could not find Device Filename"});
    EXPECT_EQ(app.core().status.lbl_status, "Status : Running");
}

TEST(Program, ReceivedMessagesTravelFromThePortsThreadIntoTranslation) {
    ProgramFixture f;
    MainWindowCore& app = f.Create("[midi]\ndevice=Surface\n");
    EXPECT_EQ(app.core().status.lbl_midi_status, "Connected");
    // A short message is packed as status | data1 << 8 | data2 << 16, so this one appears in the
    // history as 176 - 7 - 100.
    f.midi.Send(1, 176 | 7 << 8 | 100 << 16);
    f.midi.Send(0, 144 | 1 << 8 | 1 << 16);  // another port: not opened
    f.midi.Send(1, 128 | 2 << 8 | 3 << 16);
    f.midi.Flush(1);
    // Messages arrive on the port's own thread, so the UI thread runs until both lines from port 1
    // arrive. Port 0's message never appears.
    EXPECT_TRUE(f.ui.RunUntil([&] { return app.core().status.input_history.size() == 2; }));
    EXPECT_EQ(app.core().status.input_history.lines()[0], "176 - 7 - 100");
    EXPECT_EQ(app.core().status.input_history.lines()[1], "128 - 2 - 3");
}

TEST(Program, AnUninstalledDeviceLeavesMidiSilent) {
    ProgramFixture f;
    MainWindowCore& app = f.Create("[midi]\ndevice=Elsewhere\n");
    EXPECT_EQ(app.core().status.lbl_midi_status, "No Device connected");
    // The device is not installed, so default fields send nothing to output 0.
    GeneralOptionsSend(app.core(), GeneralOptionsFields{});
    EXPECT_TRUE(f.midi.SentShort(0).empty());
}

TEST(Program, OptionsSendReachesTheOutputPort) {
    ProgramFixture f;
    MainWindowCore& app = f.Create("[midi]\ndevice=Surface\n");
    GeneralOptionsSend(app.core(), GeneralOptionsFields{});
    // The default 176, 83, 64 packed the same way as the input messages.
    EXPECT_EQ(f.midi.SentShort(0), std::vector<std::uint32_t>{176u | 83u << 8 | 64u << 16});
    EXPECT_EQ(app.core().status.lbl_midi_sent, "176 - 83 - 64");
}

TEST(Program, NoInputPortAtAllMeansNoInputComponent) {
    platform::VirtualMidiSystem none;
    platform::TestUiThread ui;
    RecordingWindowMessages windows;
    RecordingMessages messages;
    const auto dir = FreshFolder("program-none");
    ProgramCore program(ProgramServices{dir.string(), none, ui, windows, messages});
    program.app.FormCreate();
    // An empty virtual system makes FormCreate create no input, and it raises no error.
    EXPECT_FALSE(program.core.state.midi_input_created);
    EXPECT_TRUE(messages.errors.empty());
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tessaro::testing
