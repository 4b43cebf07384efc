// A show file that cannot be written, through "Save Tessaro file" of the program's core: a
// read-only folder, and a disk that holds the previous show but not a second copy.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/program_core.h"
#include "platform/midi/virtual_midi_system.h"
#include "platform/uipost/test_ui_thread.h"
#include "tests/faults/private_mounts.h"
#include "tests/support/child_process.h"
#include "tests/support/recording_doubles.h"

namespace tessaro::testing {
namespace {

std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ShowFaultCase {
    const char* name;
    bool read_only;  // else: the disk is full
};

class ShowFileFault : public ::testing::TestWithParam<ShowFaultCase> {};

TEST_P(ShowFileFault, SaveShowsTheErrorKeepsTheOldFileAndTheShow) {
    TempFolder temp;
    // 2 MB: one show file of 1,466,944 bytes fits, a second copy beside it does not.
    PrivateMount mount(temp.path() + "/fs", 2 * 1024 * 1024);
    if (!mount.ok()) GTEST_SKIP() << mount.why();
    const std::string path = mount.folder() + "/show.tss";

    platform::VirtualMidiSystem midi;
    midi.AddInput("Surface");
    platform::TestUiThread ui;
    RecordingWindowMessages windows;
    RecordingMessages messages;
    ProgramCore program(ProgramServices{temp.path(), midi, ui, windows, messages});
    MainWindowCore& app = program.app;
    app.FormCreate();
    Core& core = app.core();

    // The previous show on disk: page 3 button 5 has a caption.
    core.show.button(3, 5).caption.assign("Old");
    app.Guarded([&] { app.SaveChosenShowFile(path); });
    ASSERT_TRUE(messages.errors.empty());
    const std::vector<std::uint8_t> before = FileBytes(path);
    ASSERT_EQ(before.size(), kShowImageSize);

    // The operator edits, then saves again onto the faulty file system.
    core.show.button(3, 5).caption.assign("New");
    core.show.fader(16, 128).position = 99;
    const std::vector<std::uint8_t> edited(core.show.bytes().begin(), core.show.bytes().end());
    core.settings.last_tessarofile = "/previous/show.tss";
    if (GetParam().read_only) ASSERT_TRUE(mount.MakeReadOnly());
    app.Guarded([&] { app.SaveChosenShowFile(path); });

    ASSERT_EQ(messages.errors.size(), 1u);
    RecordProperty("error", messages.errors[0]);
    EXPECT_NE(messages.errors[0].find("show.tss"), std::string::npos) << messages.errors[0];
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_TRUE(std::equal(edited.begin(), edited.end(), core.show.bytes().begin()));
    EXPECT_EQ(core.settings.last_tessarofile, "/previous/show.tss");  // not remembered
    for (const auto& entry : std::filesystem::directory_iterator(mount.folder())) {
        EXPECT_EQ(entry.path().filename(), "show.tss") << "left behind: " << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ShowFileFault,
                         ::testing::Values(ShowFaultCase{"ReadOnlyFolder", true},
                                           ShowFaultCase{"FullDisk", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessaro::testing
