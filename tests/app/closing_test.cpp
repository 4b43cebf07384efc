/*
 * Tests what FormClose does when the window closes: it resets the controller, autosaves the show
 * and handles failures in each. Every Closing test starts from settings naming Surface A, with 8
 * faders at status 176 from number 81 and 16 buttons at status 144 from number 1. The output
 * record is cleared so only closing's messages remain. Later tests check that autosave writes only
 * over the file the show came from. Otherwise it puts an edited show into a new file beside that
 * one, named by NotSavedOverPath.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "model/errors.h"
#include "tests/app/app_fixture.h"

namespace tessaro::testing {
namespace {

class Closing : public ::testing::Test {
  protected:
    // The settings must exist before Create, because FormCreate reads them there.
    void SetUp() override {
        WriteText(f.SettingsPath(), "[midi]\ndevice=Surface A\n");
        f.Create();
        f.DefineFaders(8, 176, 81);
        f.DefineButtons(16, 144, 1);
        // Drops whatever was sent while connecting and defining, so sent holds only closing's
        // output.
        f.output.sent.clear();
    }
    AppFixture f;
};

TEST_F(Closing, ResetSendsZeroToEveryDefinedFaderThenEveryButton) {
    ASSERT_TRUE(f.core->state.midi_connected);
    f.app->FormClose();
    // 8 faders plus 16 buttons gives 24 messages, each with value zero. Faders come first, with
    // numbers rising from the first one, so the last fader is 81 + 7 = 88.
    ASSERT_EQ(f.output.sent.size(), 24u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(f.output.sent[i], (Short{176, 81 + i, 0}));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(f.output.sent[8 + i], (Short{144, 1 + i, 0}));
}

// Either switch alone must stop the reset: reset off while connected, then reset on while
// disconnected.
TEST_F(Closing, ResetOffOrMidiNotConnectedSendsNothing) {
    f.core->settings.reset_device = false;
    f.app->FormClose();
    EXPECT_TRUE(f.output.sent.empty());
    f.core->settings.reset_device = true;
    f.core->state.midi_connected = false;
    f.app->FormClose();
    EXPECT_TRUE(f.output.sent.empty());
}

TEST_F(Closing, AutosaveWritesTheLastShowFileOnlyWhenOnAndNamed) {
    f.core->settings.autosave = true;
    f.core->settings.last_tessarofile = "";
    // Autosave is on but no file is named, so no show file may appear.
    f.app->FormClose();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.dir), {}), 1);  // the settings

    f.core->settings.last_tessarofile = f.Path("auto.tss").string();
    f.core->show.page(2).label.assign("Autosaved");
    f.app->FormClose();
    const auto bytes = FileBytes(f.Path("auto.tss"));
    // The image holds the pages one after another, so page 2 starts one kPageImageSize in. Its
    // first byte holds the label length, 9 for Autosaved.
    ASSERT_EQ(bytes.size(), kShowImageSize);
    EXPECT_EQ(bytes[kPageImageSize], 9);  // page 2's label length

    f.core->settings.autosave = false;
    // The file is removed first, so its absence proves that a close with autosave off wrote
    // nothing.
    std::filesystem::remove(f.Path("auto.tss"));
    f.app->FormClose();
    EXPECT_FALSE(std::filesystem::exists(f.Path("auto.tss")));
}

TEST_F(Closing, AFailedResetIsShownAndTheClosingGoesOn) {
    f.output.fail_with = "Invalid MIDI device handle";  // the output port never opened
    // The send failure must not escape FormClose; its text goes to the error messages instead.
    EXPECT_NO_THROW(f.app->FormClose());
    EXPECT_EQ(f.messages.errors, std::vector<std::string>{"Invalid MIDI device handle"});
}

// The save failure leaves FormClose as a TessaroError. Its text starts with the cannot-create
// message and contains kAutosaveFailedNote. sent stays empty, so the reset comes after the save
// and is skipped when the save throws.
TEST_F(Closing, AFailedAutosaveRaisesSaysExitLeavesWithoutSavingAndSkipsTheReset) {
    f.core->settings.autosave = true;
    // The subfolder does not exist, so the file cannot be created.
    f.core->settings.last_tessarofile = f.Path("missing/show.tss").string();
    try {
        f.app->FormClose();
        FAIL() << "the autosave did not fail";
    } catch (const TessaroError& e) {
        const std::string text = e.what();
        EXPECT_EQ(
            text.rfind("Cannot create file \"" + f.Path("missing/show.tss").string() + "\".", 0),
            0u)
            << text;
        EXPECT_NE(text.find(kAutosaveFailedNote), std::string::npos) << text;
    }
    EXPECT_TRUE(f.output.sent.empty());
}

// The files in the fixture's folder whose names say they hold a show not saved over another.
std::vector<std::filesystem::path> NotSavedOverFiles(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().filename().string().find("(not saved over, ") != std::string::npos) {
            found.push_back(entry.path());
        }
    }
    // directory_iterator gives no set order, so sorting by name makes indexes stable between
    // calls.
    std::sort(found.begin(), found.end());
    return found;
}

TEST_F(Closing, AutosaveWritesOnlyOverTheFileTheShowCameFrom) {
    f.core->settings.autosave = true;
    const std::string other = f.Path("other.tss").string();
    WriteText(other, "someone else's file");
    f.core->settings.last_tessarofile = other;  // named, but never loaded or saved in this run
    f.core->settings.load_last_tessarofile = false;
    // A run with no edit: started, MIDI connected, LJ looked up.
    f.app->StartTimerTick();
    f.app->LjTimerTick();
    f.app->FormClose();
    // 19 is the length of the text written above, so the file was left untouched.
    EXPECT_EQ(FileBytes(other).size(), 19u);
    // Nothing was changed, so nothing was lost: no file beside it, no message.
    EXPECT_TRUE(NotSavedOverFiles(f.dir).empty());
    EXPECT_TRUE(f.messages.infos.empty());

    // Saved to it in this run: from now on it is the show's own.
    f.app->SaveChosenShowFile(other);
    f.core->show.page(4).label.assign("Later");
    f.app->FormClose();
    const auto bytes = FileBytes(other);
    ASSERT_EQ(bytes.size(), kShowImageSize);
    EXPECT_EQ(bytes[3 * kPageImageSize], 5);  // page 4's label length
}

}  // namespace
}  // namespace tessaro::testing

namespace tessaro::testing {
namespace {

// An edited show whose file was neither loaded nor saved this run is written beside that file. The
// operator is told once, and the reset still sends its 24 messages.
TEST_F(Closing, AnEditedShowThatMayNotGoBackIsSavedBesideTheFileAndTheOperatorIsTold) {
    f.core->settings.autosave = true;
    const std::string other = f.Path("other.tss").string();
    WriteText(other, "someone else's file");
    f.core->settings.last_tessarofile = other;
    f.core->show.page(3).label.assign("Edited");
    f.app->FormClose();

    EXPECT_EQ(FileBytes(other).size(), 19u);
    const auto beside = NotSavedOverFiles(f.dir);
    ASSERT_EQ(beside.size(), 1u);
    const auto bytes = FileBytes(beside[0]);
    ASSERT_EQ(bytes.size(), kShowImageSize);
    EXPECT_EQ(bytes[2 * kPageImageSize], 6);  // page 3's label length
    ASSERT_EQ(f.messages.infos.size(), 1u);
    EXPECT_EQ(f.messages.infos[0], NotSavedOverNotice(other, beside[0].string()));
    EXPECT_NE(f.messages.infos[0].find(beside[0].string()), std::string::npos);
    EXPECT_EQ(f.output.sent.size(), 24u);  // the reset still runs

    // Closed again within the same second, edited once more: a file of its own, none
    // written over.
    f.core->show.page(3).label.assign("Again");
    // A close within the same second gets a serial in its name, so the first file beside keeps its
    // bytes.
    f.app->FormClose();
    const auto both = NotSavedOverFiles(f.dir);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(FileBytes(beside[0]), bytes);
    // And closed once more with no edit since: nothing new.
    f.app->FormClose();
    EXPECT_EQ(NotSavedOverFiles(f.dir).size(), 2u);
    EXPECT_EQ(f.messages.infos.size(), 2u);
}

// Expected names are compared after being joined to the same folder as the input path.
struct BesideNameCase {
    const char* folder;  // "": none
    const char* file;
    int serial;
    const char* expected;  // in the same folder
};

TEST(NotSavedOverPath, SameFolderNameDateAndTimeWithNoColon) {
    std::tm when{};
    // tm_year counts from 1900 and tm_mon from zero, so 2 shows as 03 in the names.
    when.tm_year = 2026 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 7;
    when.tm_hour = 21;
    when.tm_min = 5;
    when.tm_sec = 9;
    // Only the last extension is replaced by .tss, and a name without one gains it. Serial 1 adds
    // nothing, while 3 follows the time after a comma. The time uses dots.
    const BesideNameCase cases[] = {
        {"/shows", "gala.tss", 1, "gala (not saved over, 2026-03-07 21.05.09).tss"},
        {"/shows", "gala.tss", 3, "gala (not saved over, 2026-03-07 21.05.09, 3).tss"},
        {"/shows", "no extension", 1, "no extension (not saved over, 2026-03-07 21.05.09).tss"},
        {"", "gala.old.tss", 1, "gala.old (not saved over, 2026-03-07 21.05.09).tss"},
    };
    for (const BesideNameCase& c : cases) {
        const std::filesystem::path folder(c.folder);
        // An empty folder means a bare file name with no separator.
        const std::string path = c.folder[0] == 0 ? c.file : (folder / c.file).string();
        const std::string expected = c.folder[0] == 0 ? c.expected : (folder / c.expected).string();
        EXPECT_EQ(NotSavedOverPath(path, when, c.serial), expected) << path;
        // The file name must hold no colon, whatever the folder part holds.
        EXPECT_EQ(std::filesystem::path(expected).filename().string().find(':'), std::string::npos);
    }
}

}  // namespace
}  // namespace tessaro::testing
