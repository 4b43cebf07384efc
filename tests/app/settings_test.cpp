/*
 * Tests the settings file: its name in the folder, the defaults a missing file gives, and the
 * order of keys on a first save. It also checks round trips of every field, refusal of flags that
 * are not integers, and paths that are not regular files or cannot be written. Path length limits
 * and the keeping of lines the file does not own are covered too. Most tests use a SettingsFile
 * over a fresh folder directly. A few build an AppFixture to see how the main window reports load
 * and save failures. Load returns refusal messages rather than throwing, and LoadFromText reads
 * the same way from text alone.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <functional>
#include <sstream>
#include <tuple>

#include "app/settings_file.h"
#include "model/errors.h"
#include "tests/app/app_fixture.h"

namespace tessaro::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    // Lines come without their newline, and a missing file gives no lines.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class SettingsFileTest : public ::testing::Test {
  protected:
    ~SettingsFileTest() override { fs::remove_all(dir); }
    fs::path dir = FreshFolder("settings");
    // Declared after dir, so it is built over the folder that was just made.
    SettingsFile file{dir.string()};
};

TEST_F(SettingsFileTest, IsNamedAfterTheProgramInItsFolder) {
    EXPECT_EQ(file.path(), (dir / "Tessaro2_GeneralSetup.ini").string());
}

TEST_F(SettingsFileTest, MissingFileGivesEveryDefault) {
    Settings s;
    // Fields are set away from their defaults first, so the test proves Load resets them when the
    // file is missing.
    s.device = "x";
    s.load_last_device = false;
    s.reset_device = false;
    s.view_showstatus = true;
    file.Load(s);
    const Settings defaults;
    EXPECT_EQ(s.device, "");
    EXPECT_TRUE(s.load_last_device && s.load_last_tessarofile && s.reset_device &&
                s.restore_fader && s.auto_update && s.enable_dmxin);
    EXPECT_FALSE(s.disableout || s.remeber_windows || s.send_hotkeys || s.autosave ||
                 s.view_showstatus);
}

// Only three fields differ from the defaults, yet all 14 keys are written in a fixed order across
// five sections. Flags are written as 0 or 1, and another section's three keys follow.
TEST_F(SettingsFileTest, FirstSaveWritesAllFourteenKeysInOrder) {
    Settings s;
    s.device = "Surface A";
    s.last_device = "/shows/a.tsd";
    s.autosave = true;
    file.Save(s);
    EXPECT_EQ(Lines(file.path()), (std::vector<std::string>{
                                      "[midi]",
                                      "device=Surface A",
                                      "disableout=0",
                                      "[startup]",
                                      "load_last_tessarofile=1",
                                      "last_tessarofile=",
                                      "load_last_device=1",
                                      "last_device=/shows/a.tsd",
                                      "restore_fader=1",
                                      "remeber_windows=0",
                                      "[lj]",
                                      "send_hotkeys=0",
                                      "auto_update=1",
                                      "enable_dmxin=1",
                                      "[onexit]",
                                      "autosave=1",
                                      "reset_device=1",
                                      "[view]",
                                      "view_showstatus=0",
                                      // then the OLA output's own section
                                      "[ola]",
                                      "enabled=0",
                                      "universe=1",
                                      "port=9010",
                                  }));
}

TEST_F(SettingsFileTest, EverySettingSurvivesSaveAndLoad) {
    Settings s;
    s.device = "Surface B";
    s.disableout = true;
    s.load_last_tessarofile = false;
    s.last_tessarofile = "/shows/x.tss";
    s.load_last_device = false;
    s.last_device = "/shows/x.tsd";
    s.restore_fader = false;
    s.remeber_windows = true;
    s.send_hotkeys = true;
    s.auto_update = false;
    s.enable_dmxin = false;
    s.autosave = true;
    s.reset_device = false;
    s.view_showstatus = true;
    file.Save(s);
    Settings back;
    file.Load(back);
    EXPECT_EQ(back.device, s.device);
    EXPECT_EQ(back.last_tessarofile, s.last_tessarofile);
    EXPECT_EQ(back.last_device, s.last_device);
    // std::tie compares all eleven flags in one check, and a failure prints both tuples.
    EXPECT_EQ(
        std::tie(back.disableout, back.load_last_tessarofile, back.load_last_device,
                 back.restore_fader, back.remeber_windows, back.send_hotkeys, back.auto_update,
                 back.enable_dmxin, back.autosave, back.reset_device, back.view_showstatus),
        std::tie(s.disableout, s.load_last_tessarofile, s.load_last_device, s.restore_fader,
                 s.remeber_windows, s.send_hotkeys, s.auto_update, s.enable_dmxin, s.autosave,
                 s.reset_device, s.view_showstatus));
}

struct FlagCase {
    const char* value;
    bool autosave;      // default off
    bool reset_device;  // default on
    bool refused;       // not an integer: the default, and a message naming the key
};

TEST_F(SettingsFileTest, FlagsAreIntegersNonZeroMeaningOnAnythingElseTheDefaultWithAWord) {
    // '-3' and ' 2 ' are non-zero integers, surrounding spaces allowed, so both flags read on. '0'
    // turns both off. An empty value is not refused and keeps the defaults. '1.0', '0x1', 'true'
    // and 'yes' are refused, giving autosave 0 and reset_device 1.
    const FlagCase cases[] = {
        {"yes", false, true, true}, {"1", true, true, false},   {"0", false, false, false},
        {"-3", true, true, false},  {"", false, true, false},   {"1.0", false, true, true},
        {" 2 ", true, true, false}, {"0x1", false, true, true}, {"true", false, true, true}};
    for (const FlagCase& c : cases) {
        const std::string text =
            std::string("[onexit]\nautosave=") + c.value + "\nreset_device=" + c.value + "\n";
        WriteText(file.path(), text);
        // The file and its text alone read the same.
        Settings s, t;
        // The file and its text alone must give the same fields and the same messages.
        const std::vector<std::string> from_file = file.Load(s);
        const std::vector<std::string> from_text = SettingsFile::LoadFromText(text, t);
        for (const Settings& read : {s, t}) {
            EXPECT_EQ(read.autosave, c.autosave) << c.value;
            EXPECT_EQ(read.reset_device, c.reset_device) << c.value;
        }
        EXPECT_EQ(from_file, from_text);
        if (c.refused) {
            const std::string value = std::string("'") + c.value + "'";
            // There is one message per refused key, in file order. Each names the key, the quoted
            // value, the section and the default taken.
            EXPECT_EQ(from_file,
                      (std::vector<std::string>{
                          "autosave " + value +
                              " refused: write 1 (on) or 0 (off). The settings file's [onexit] "
                              "autosave is taken as 0.",
                          "reset_device " + value +
                              " refused: write 1 (on) or 0 (off). The settings file's [onexit] "
                              "reset_device is taken as 1."}));
        } else {
            // On failure this prints the first unexpected message.
            EXPECT_TRUE(from_file.empty()) << c.value << ": " << from_file.front();
        }
    }
}

struct RefusedKeyCase {
    const char* section;
    const char* key;
    const char* value;
    const char* taken_as;
};

// When the window starts, each refusal reaches the operator once through the error messages, and
// the field keeps its default.
TEST(SettingsRefused, EachFlagThatIsNoNumberIsNamedToTheOperatorAndKeepsItsDefault) {
    const RefusedKeyCase cases[] = {{"onexit", "autosave", "yes", "0"},
                                    {"onexit", "reset_device", "yes", "1"},
                                    {"view", "view_showstatus", "true", "0"},
                                    {"midi", "disableout", "on", "0"},
                                    {"startup", "load_last_tessarofile", "no", "1"}};
    for (const RefusedKeyCase& c : cases) {
        // A fresh fixture for each case keeps messages and folders from carrying over.
        AppFixture f;
        WriteText(f.SettingsPath(),
                  std::string("[") + c.section + "]\n" + c.key + "=" + c.value + "\n");
        f.Create();
        ASSERT_EQ(f.messages.errors.size(), 1u) << c.key;
        const std::string& said = f.messages.errors[0];
        EXPECT_NE(said.find(std::string(c.key) + " '" + c.value + "' refused"), std::string::npos)
            << said;
        EXPECT_NE(said.find(std::string("[") + c.section + "] " + c.key + " is taken as " +
                            c.taken_as + "."),
                  std::string::npos)
            << said;
        const Settings defaults;
        const Settings& now = f.core->settings;
        EXPECT_EQ(std::tie(now.autosave, now.reset_device, now.view_showstatus, now.disableout,
                           now.load_last_tessarofile),
                  std::tie(defaults.autosave, defaults.reset_device, defaults.view_showstatus,
                           defaults.disableout, defaults.load_last_tessarofile))
            << c.key;
        // The window is as high as the setting's default says.
        EXPECT_EQ(f.view.height, kHeightWithoutStatus);
    }
}

struct UnreadablePathCase {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* reason;
};

TEST(SettingsUnreadable, SomethingThatIsNoFileInPlaceOfTheSettingsIsReported) {
    // The pipe case is built only where mkfifo exists.
    const UnreadablePathCase cases[] = {
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "Is a directory"},
#ifndef _WIN32
        {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "Not a regular file"},
#endif
    };
    for (const UnreadablePathCase& c : cases) {
        AppFixture f;
        c.make(f.SettingsPath());
        f.Create();  // a pipe nobody writes to would keep a read waiting for ever
        ASSERT_EQ(f.messages.errors.size(), 1u) << c.what;
        EXPECT_NE(f.messages.errors[0].find(f.SettingsPath().string()), std::string::npos)
            << f.messages.errors[0];
        EXPECT_NE(f.messages.errors[0].find(c.reason), std::string::npos) << f.messages.errors[0];
        // Nothing was read, so no device is named and the status stays No connection.
        EXPECT_EQ(f.core->status.lbl_midi_status, "No connection") << c.what;
        // Never written over either.
        EXPECT_THROW(f.app->SaveSettings(), TessaroError) << c.what;
        EXPECT_FALSE(fs::is_regular_file(f.SettingsPath())) << c.what;
    }
}

TEST_F(SettingsFileTest, PathsKeepTheirFirst120CharactersTheDeviceItsWholeName) {
    // Both 150-character paths are cut to 120, while the 200-character device name is kept whole.
    const std::string path(150, 'p');
    const std::string device(200, 'd');
    WriteText(file.path(), "[startup]\nlast_tessarofile=" + path + "\nlast_device=" + path +
                               "\n[midi]\ndevice=" + device + "\n");
    Settings s;
    file.Load(s);
    EXPECT_EQ(s.last_tessarofile, path.substr(0, 120));
    EXPECT_EQ(s.last_device, path.substr(0, 120));
    EXPECT_EQ(s.device, device);
}

TEST_F(SettingsFileTest, SavingKeepsForeignLinesAndMatchesNamesWithoutRegardToCase) {
    // Section and key names match without regard to case, so [MIDI] Device is read as device.
    WriteText(file.path(), "; written by hand\n[MIDI]\nDevice=Old\nmine=kept\n\n[other]\nx=1\n");
    Settings s;
    file.Load(s);
    EXPECT_EQ(s.device, "Old");
    s.device = "New";
    file.Save(s);
    const auto lines = Lines(file.path());
    // The known key is rewritten in place under the existing header, in the settings' own
    // spelling. The unknown key stays after it, and keys the section lacked follow its last
    // existing key. The other section survives.
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0], "; written by hand");
    EXPECT_EQ(lines[1], "[MIDI]");
    EXPECT_EQ(lines[2], "device=New");
    EXPECT_EQ(lines[3], "mine=kept");
    EXPECT_EQ(lines[4], "disableout=0");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "x=1"), lines.end());
    Settings back;
    file.Load(back);
    EXPECT_EQ(back.device, "New");
}

TEST(SettingsUnwritable, SaveReportsTheFileAndStopsAtTheFirstKey) {
    // Root writes into read-only folders, so the folders here cannot hold a file at all.
    const fs::path dir = FreshFolder("unwritable");
    // In dir the file's name is taken by a folder, and dir/missing does not exist. Both must fail
    // with the same message naming the file.
    fs::create_directory(dir / "Tessaro2_GeneralSetup.ini");  // a folder where the file goes
    for (const fs::path& folder : {dir, dir / "missing"}) {
        SettingsFile file(folder.string());
        try {
            file.Save(Settings{});
            FAIL() << folder;
        } catch (const TessaroError& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + file.path());
        }
    }
    fs::remove_all(dir);
}

TEST(SettingsUnwritable, FieldsKeepTheirNewValuesForThisRun) {
    AppFixture f;
    f.Create();
    // The replacement app's settings folder does not exist, so the save fails while the changed
    // field stays for this run.
    f.app = std::make_unique<MainWindowCore>(*f.core, f.output,
                                             SettingsFile((f.dir / "gone").string()), f.hooks);
    f.core->settings.autosave = true;
    EXPECT_THROW(f.app->SaveSettings(), TessaroError);
    EXPECT_TRUE(f.core->settings.autosave);
}

}  // namespace
}  // namespace tessaro::testing
