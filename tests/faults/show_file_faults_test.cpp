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
#include "device/device_file.h"
#include "model/errors.h"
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

// A program of its own over a settings folder, as the operator starts it.
struct Session {
    explicit Session(const std::string& settings_folder)
        : program(ProgramServices{settings_folder, midi, ui, windows, messages}) {
        program.app.FormCreate();
    }
    platform::VirtualMidiSystem midi;
    platform::TestUiThread ui;
    RecordingWindowMessages windows;
    RecordingMessages messages;
    ProgramCore program;
};

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes, std::size_t size) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
}

void WriteSettings(const std::string& folder, const std::string& text) {
    std::ofstream(folder + "/Tessaro2_GeneralSetup.ini", std::ios::binary) << text;
}

// The operator's good show on disk: captions on several pages.
std::vector<std::uint8_t> SaveGoodShow(const std::string& folder, const std::string& path) {
    Session first(folder);
    first.program.core.show.button(1, 1).caption.assign("Intro");
    first.program.core.show.button(9, 77).caption.assign("Finale");
    first.program.app.SaveShowFile(path);
    return FileBytes(path);
}

TEST(StartupLoadFault, ADamagedDeviceFileStillLetsTheShowLoadAndAutosaveKeepsIt) {
    TempFolder temp;
    const std::string show = temp.path() + "/show.tss";
    const std::string device = temp.path() + "/surface.tsd";
    const std::vector<std::uint8_t> good = SaveGoodShow(temp.path(), show);
    WriteBytes(device, std::vector<std::uint8_t>(kDeviceFileSize, 0), 5000);  // cut short
    WriteSettings(temp.path(), "[startup]\nlast_tessarofile=" + show + "\nlast_device=" + device +
                                   "\n[onexit]\nautosave=1\n");

    Session run(temp.path());
    MainWindowCore& app = run.program.app;
    app.Guarded([&] { app.StartTimerTick(); });

    // Told which file failed and why; the show is loaded all the same.
    ASSERT_EQ(run.messages.errors.size(), 1u);
    EXPECT_NE(run.messages.errors[0].find("Stream read error"), std::string::npos);
    EXPECT_NE(run.messages.errors[0].find(device), std::string::npos) << run.messages.errors[0];
    EXPECT_EQ(run.program.core.show.button(9, 77).caption.str(), "Finale");
    EXPECT_EQ(run.program.core.status.lbl_status, "Loading finished");

    app.FormClose();
    EXPECT_EQ(FileBytes(show), good);
}

TEST(StartupLoadFault, AShowFileThatFailedToLoadIsNeverAutosavedOver) {
    TempFolder temp;
    const std::string show = temp.path() + "/show.tss";
    const std::vector<std::uint8_t> good = SaveGoodShow(temp.path(), show);
    WriteBytes(show, good, good.size() / 2);  // cut off
    const std::vector<std::uint8_t> truncated = FileBytes(show);
    WriteSettings(temp.path(), "[startup]\nload_last_device=0\nlast_tessarofile=" + show +
                                   "\n[onexit]\n"
                                   "autosave=1\nreset_device=0\n");

    Session run(temp.path());
    MainWindowCore& app = run.program.app;
    app.Guarded([&] { app.StartTimerTick(); });
    ASSERT_EQ(run.messages.errors.size(), 1u);
    EXPECT_NE(run.messages.errors[0].find("Stream read error"), std::string::npos);
    EXPECT_NE(run.messages.errors[0].find(show), std::string::npos) << run.messages.errors[0];

    // The operator edits the empty show in memory and closes: the edit is kept beside the
    // damaged file, which stays as it was, and the operator reads where.
    run.program.core.show.button(2, 2).caption.assign("Scratch");
    ASSERT_NO_THROW(app.FormClose());
    EXPECT_EQ(FileBytes(show), truncated);
    std::vector<std::string> beside;
    for (const auto& entry : std::filesystem::directory_iterator(temp.path())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("show (not saved over, ")) beside.push_back(entry.path().string());
    }
    ASSERT_EQ(beside.size(), 1u);
    ASSERT_EQ(run.messages.infos.size(), 1u);
    EXPECT_NE(run.messages.infos[0].find(beside[0]), std::string::npos) << run.messages.infos[0];
    Session kept(temp.path());
    kept.program.app.LoadShowFile(beside[0]);
    EXPECT_EQ(kept.program.core.show.button(2, 2).caption.str(), "Scratch");

    // Saved on purpose, the file is the show's own again, and the autosave keeps it.
    app.SaveChosenShowFile(show);
    run.program.core.show.button(2, 2).caption.assign("Kept");
    app.FormClose();
    Session next(temp.path());
    next.program.app.LoadShowFile(show);
    EXPECT_EQ(next.program.core.show.button(2, 2).caption.str(), "Kept");
}

// The show may not go back to the file named, and there is no room beside it: the window
// stays open, and "Exit" is named as the way out.
TEST(StartupLoadFault, AnEditThatCannotBeSavedBesideTheFileKeepsTheWindowOpen) {
    TempFolder temp;
    PrivateMount mount(temp.path() + "/fs", 64 * 1024);  // far less than one show
    if (!mount.ok()) GTEST_SKIP() << mount.why();
    const std::string other = mount.folder() + "/other.tss";
    std::ofstream(other) << "someone else's file";
    WriteSettings(temp.path(),
                  "[startup]\nload_last_device=0\nload_last_tessarofile=0\n"
                  "last_tessarofile=" +
                      other + "\n[onexit]\nautosave=1\nreset_device=0\n");

    Session run(temp.path());
    run.program.core.show.button(2, 2).caption.assign("Edited");
    try {
        run.program.app.FormClose();
        FAIL() << "the save beside the file did not fail";
    } catch (const TessaroError& e) {
        EXPECT_NE(std::string(e.what()).find(kAutosaveFailedNote), std::string::npos) << e.what();
    }
    EXPECT_TRUE(run.messages.infos.empty());
    for (const auto& entry : std::filesystem::directory_iterator(mount.folder())) {
        EXPECT_EQ(entry.path().filename(), "other.tss") << "left behind: " << entry.path();
    }
}

TEST(ShowFileSaveFault, ASaveCutOffBeforeIsClearedAwaySoTheNextSaveFits) {
    TempFolder temp;
    // 4 MB: the show, the full-size leftover of a save that was killed, and not a third copy.
    PrivateMount mount(temp.path() + "/fs", 4 * 1024 * 1024);
    if (!mount.ok()) GTEST_SKIP() << mount.why();
    const std::string show = mount.folder() + "/show.tss";
    const std::vector<std::uint8_t> good = SaveGoodShow(temp.path(), show);
    // What the save of an older version left when it was killed before its rename.
    WriteBytes(show + ".tmp731554", good, good.size());

    Session run(temp.path());
    run.program.core.show.button(4, 4).caption.assign("Edited");
    run.program.app.Guarded([&] { run.program.app.SaveChosenShowFile(show); });

    EXPECT_TRUE(run.messages.errors.empty()) << run.messages.errors[0];
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(mount.folder())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"show.tss"});
    Session next(temp.path());
    next.program.app.LoadShowFile(show);
    EXPECT_EQ(next.program.core.show.button(4, 4).caption.str(), "Edited");
}

TEST(ShowFileSaveFault, AFolderThatCannotBeWrittenGetsTheShowWrittenInPlace) {
    TempFolder temp;
    // The show's folder is read-only; the show file itself lives on a writable file system,
    // bound in at its place (root ignores permissions, so a mount makes the folder refuse).
    PrivateMount folder(temp.path() + "/folder", 64 * 1024);
    if (!folder.ok()) GTEST_SKIP() << folder.why();
    PrivateMount elsewhere(temp.path() + "/elsewhere", 4 * 1024 * 1024);
    ASSERT_TRUE(elsewhere.ok());
    const std::string real = elsewhere.folder() + "/show.tss";
    const std::string show = folder.folder() + "/show.tss";
    SaveGoodShow(temp.path(), real);
    std::ofstream(show).close();
    ASSERT_TRUE(folder.BindFile(real, show));
    ASSERT_TRUE(folder.MakeReadOnly());

    Session run(temp.path());
    run.program.app.LoadShowFile(show);
    run.program.core.show.button(1, 1).caption.assign("Rewritten");
    run.program.app.Guarded([&] { run.program.app.SaveChosenShowFile(show); });

    EXPECT_TRUE(run.messages.errors.empty()) << run.messages.errors[0];
    Session next(temp.path());
    next.program.app.LoadShowFile(real);
    EXPECT_EQ(next.program.core.show.button(1, 1).caption.str(), "Rewritten");
    EXPECT_EQ(next.program.core.show.button(9, 77).caption.str(), "Finale");
}

TEST(ShowFileSaveFault, AShowThatIsASymbolicLinkIsSavedToItsTarget) {
    TempFolder temp;
    const std::string real = temp.path() + "/shows/tonight.tss";
    const std::string link = temp.path() + "/current.tss";
    std::filesystem::create_directories(temp.path() + "/shows");
    SaveGoodShow(temp.path(), real);
    std::filesystem::create_symlink("shows/tonight.tss", link);

    Session run(temp.path());
    run.program.app.LoadShowFile(link);
    run.program.core.show.button(1, 1).caption.assign("Through");
    run.program.app.SaveChosenShowFile(link);

    EXPECT_TRUE(std::filesystem::is_symlink(link));
    Session next(temp.path());
    next.program.app.LoadShowFile(real);
    EXPECT_EQ(next.program.core.show.button(1, 1).caption.str(), "Through");
}

}  // namespace
}  // namespace tessaro::testing
