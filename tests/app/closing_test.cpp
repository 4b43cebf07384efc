#include <gtest/gtest.h>

#include "model/errors.h"
#include "tests/app/app_fixture.h"

namespace tessaro::testing {
namespace {

class Closing : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteText(f.SettingsPath(), "[midi]\ndevice=Surface A\n");
        f.Create();
        f.DefineFaders(8, 176, 81);
        f.DefineButtons(16, 144, 1);
        f.output.sent.clear();
    }
    AppFixture f;
};

TEST_F(Closing, ResetSendsZeroToEveryDefinedFaderThenEveryButton) {
    ASSERT_TRUE(f.core->state.midi_connected);
    f.app->FormClose();
    ASSERT_EQ(f.output.sent.size(), 24u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(f.output.sent[i], (Short{176, 81 + i, 0}));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(f.output.sent[8 + i], (Short{144, 1 + i, 0}));
}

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
    f.app->FormClose();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.dir), {}), 1);  // the settings

    f.core->settings.last_tessarofile = f.Path("auto.tss").string();
    f.core->show.page(2).label.assign("Autosaved");
    f.app->FormClose();
    const auto bytes = FileBytes(f.Path("auto.tss"));
    ASSERT_EQ(bytes.size(), kShowImageSize);
    EXPECT_EQ(bytes[kPageImageSize], 9);  // page 2's label length

    f.core->settings.autosave = false;
    std::filesystem::remove(f.Path("auto.tss"));
    f.app->FormClose();
    EXPECT_FALSE(std::filesystem::exists(f.Path("auto.tss")));
}

TEST_F(Closing, AFailedResetIsShownAndTheClosingGoesOn) {
    f.output.fail_with = "Invalid MIDI device handle";  // the output port never opened
    EXPECT_NO_THROW(f.app->FormClose());
    EXPECT_EQ(f.messages.errors, std::vector<std::string>{"Invalid MIDI device handle"});
}

TEST_F(Closing, AFailedAutosaveRaisesSaysExitLeavesWithoutSavingAndSkipsTheReset) {
    f.core->settings.autosave = true;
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

TEST_F(Closing, AutosaveWritesOnlyOverTheFileTheShowCameFrom) {
    f.core->settings.autosave = true;
    const std::string other = f.Path("other.tss").string();
    WriteText(other, "someone else's file");
    f.core->settings.last_tessarofile = other;  // named, but never loaded or saved in this run
    f.app->FormClose();
    EXPECT_EQ(FileBytes(other).size(), 19u);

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
