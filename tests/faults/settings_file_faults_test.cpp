// Settings files the program meets in the field: one on a disk that fails to read, and one
// an editor saved with a byte-order mark. The program starts either way, and says what it
// could not read.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/program_core.h"
#include "platform/midi/virtual_midi_system.h"
#include "platform/uipost/test_ui_thread.h"
#include "tests/support/child_process.h"
#include "tests/support/recording_doubles.h"

namespace tessaro::testing {
namespace {

namespace fs = std::filesystem;

struct Started {
    explicit Started(const std::string& folder)
        : program(ProgramServices{folder, midi, ui, windows, messages}) {}
    platform::VirtualMidiSystem midi;
    platform::TestUiThread ui;
    RecordingWindowMessages windows;
    RecordingMessages messages;
    ProgramCore program;
};

#ifdef __linux__
TEST(SettingsFileFault, AReadErrorIsShownAndTheProgramStartsWithDefaults) {
    TempFolder temp;
    const fs::path settings = fs::path(temp.path()) / "Tessaro2_GeneralSetup.ini";
    // Reading this process's memory from address 0 fails with an input/output error, as a
    // failing disk does.
    fs::create_symlink("/proc/self/mem", settings);

    Started s(temp.path());
    s.midi.AddInput("Surface");
    ASSERT_NO_THROW(s.program.app.FormCreate());

    ASSERT_EQ(s.messages.errors.size(), 1u);
    EXPECT_NE(s.messages.errors[0].find(settings.string()), std::string::npos)
        << s.messages.errors[0];
    EXPECT_NE(s.messages.errors[0].find("Input/output error"), std::string::npos)
        << s.messages.errors[0];
    const Settings defaults;
    const Settings& now = s.program.core.settings;
    EXPECT_EQ(now.device, defaults.device);
    EXPECT_EQ(now.load_last_device, defaults.load_last_device);
    EXPECT_EQ(now.reset_device, defaults.reset_device);
    EXPECT_EQ(s.program.core.status.lbl_midi_status, "No connection");

    // The unreadable file is never rewritten: its other lines would be lost.
    EXPECT_THROW(s.program.app.SaveSettings(), TessaroError);
    EXPECT_TRUE(fs::is_symlink(settings));
}
#endif

TEST(SettingsFileFault, AByteOrderMarkKeepsTheFirstSection) {
    TempFolder temp;
    const fs::path settings = fs::path(temp.path()) / "Tessaro2_GeneralSetup.ini";
    std::ofstream(settings, std::ios::binary)
        << "\xEF\xBB\xBF[midi]\r\ndevice=Surface\r\n[onexit]\r\nautosave=1\r\n";

    Started s(temp.path());
    s.midi.AddInput("Surface");
    s.midi.AddOutput("Surface");
    s.program.app.FormCreate();

    EXPECT_TRUE(s.messages.errors.empty());
    EXPECT_EQ(s.program.core.settings.device, "Surface");
    EXPECT_TRUE(s.program.core.settings.autosave);
    EXPECT_EQ(s.program.core.status.lbl_midi_status, "Connected");
}

}  // namespace
}  // namespace tessaro::testing
