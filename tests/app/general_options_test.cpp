/*
 * Tests the general options dialog's three actions. GeneralOptionsShow fills GeneralOptionsFields
 * from the settings and the installed input ports. GeneralOptionsOkSave stores the fields, writes
 * the settings file and reconnects. GeneralOptionsSend sends the three send boxes as one message
 * while MIDI is connected. The fixture installs three ports, so the list and the selected name can
 * be checked against all of them.
 */
#include "app/general_options.h"

#include <gtest/gtest.h>

#include "model/errors.h"
#include "tests/app/app_fixture.h"

namespace tessaro::testing {
namespace {

class Options : public ::testing::Test {
  protected:
    // The text is written before Create, so FormCreate reads it.
    void Create(const std::string& settings) {
        WriteText(f.SettingsPath(), settings);
        f.Create();
    }
    AppFixture f{{"Surface A", "Surface B", "Surface C"}};
    GeneralOptionsFields fields;
};

TEST_F(Options, ShowingListsEveryPortAndKeepsTheConfiguredOneOpen) {
    Create("[midi]\ndevice=Surface B\n[onexit]\nautosave=1\n[lj]\nauto_update=0\n");
    f.app->LoadSettings();
    GeneralOptionsShow(*f.app, fields);
    EXPECT_EQ(fields.device_list,
              (std::vector<std::string>{"Surface A", "Surface B", "Surface C"}));
    EXPECT_EQ(fields.ComboBox1, "Surface B");
    // Showing leaves the configured port both open and started, not just selected.
    EXPECT_TRUE(f.input->open && f.input->started);
    EXPECT_EQ(f.input->opened_name, "Surface B");
    EXPECT_TRUE(fields.check_setup_exit_autosave);
    EXPECT_FALSE(fields.check_setup_lj_autoupdate);
    // reset_device is not in the file, so its default, on, shows.
    EXPECT_TRUE(fields.check_setup_exit_resetcontroler);
}

TEST_F(Options, WithoutADeviceTheFirstPortIsSelectedAndInputStaysClosed) {
    // An empty file names no device, so the first port is shown and none is opened.
    Create("");
    GeneralOptionsShow(*f.app, fields);
    EXPECT_EQ(fields.ComboBox1, "Surface A");
    EXPECT_FALSE(f.input->open);
}

TEST_F(Options, AMissingConfiguredPortIsReportedAfterTheCheckBoxesAreSet) {
    Create("[midi]\ndevice=Gone\n[view]\nview_showstatus=1\n");
    // The missing port throws only after the check boxes and the typed name are filled.
    EXPECT_THROW(GeneralOptionsShow(*f.app, fields), TessaroError);
    EXPECT_TRUE(fields.check_setup_view_showstatus);
    EXPECT_EQ(fields.ComboBox1, "Gone");
}

TEST_F(Options, WithoutAnInputComponentTheListIsEmptyAndTheBoxesAreSet) {
    // No installed names, so the fake input refuses construction, yet Show still fills the boxes.
    AppFixture none(std::vector<std::string>{});
    WriteText(none.SettingsPath(), "[onexit]\nautosave=1\n");
    none.Create();
    GeneralOptionsShow(*none.app, fields);
    EXPECT_TRUE(fields.device_list.empty());
    EXPECT_TRUE(fields.check_setup_exit_autosave);
}

TEST_F(Options, OkSaveStoresATypedNameWritesTheFileAndReconnects) {
    Create("");
    GeneralOptionsShow(*f.app, fields);
    // A name that is not installed is stored as typed, and the status reports that no device is
    // connected.
    fields.ComboBox1 = "Not There";
    fields.check_setup_view_showstatus = true;
    fields.check_setup_exit_autosave = true;
    GeneralOptionsOkSave(*f.app, fields);
    EXPECT_EQ(f.core->settings.device, "Not There");
    EXPECT_EQ(f.core->status.lbl_midi_status, "No Device connected");
    EXPECT_EQ(f.view.height, 588);
    Settings reread;
    // Reading the file back shows the save really reached disk.
    f.app->settings_file().Load(reread);
    EXPECT_EQ(reread.device, "Not There");
    EXPECT_TRUE(reread.autosave);
    EXPECT_TRUE(reread.view_showstatus);
}

TEST_F(Options, ReopeningRereadsTheFile) {
    Create("[midi]\ndevice=Surface A\n");
    WriteText(f.SettingsPath(), "[midi]\ndevice=Surface C\n");
    f.app->LoadSettings();  // the menu item rereads before showing
    GeneralOptionsShow(*f.app, fields);
    EXPECT_EQ(fields.ComboBox1, "Surface C");
    EXPECT_EQ(f.input->opened_name, "Surface C");
}

TEST_F(Options, SendGoesOutAndIntoTheOutputHistoryOnlyWhileConnected) {
    Create("[midi]\ndevice=Surface A\n");
    f.output.sent.clear();
    // Default fields send 176, 83, 64, and the history line joins them with " - ".
    GeneralOptionsSend(*f.core, fields);
    EXPECT_EQ(f.output.sent, (std::vector<Short>{{176, 83, 64}}));
    EXPECT_EQ(f.core->status.output_history.lines().back(), "176 - 83 - 64");

    // 432 = 256 + 176, and -1 wraps to 255 under the same cut.
    fields.edit_midi_send_1 = "432";  // low 8 bits: 176
    fields.edit_midi_send_3 = "-1";   // 255
    GeneralOptionsSend(*f.core, fields);
    EXPECT_EQ(f.output.sent.back(), (Short{176, 83, 255}));

    // Once disconnected, neither the sent list nor the history grows.
    f.core->state.midi_connected = false;
    const auto history = f.core->status.output_history.size();
    GeneralOptionsSend(*f.core, fields);
    EXPECT_EQ(f.output.sent.size(), 2u);
    EXPECT_EQ(f.core->status.output_history.size(), history);
}

TEST_F(Options, SendWithANonIntegerBoxRaisesTheConversionErrorAndSendsNothing) {
    Create("[midi]\ndevice=Surface A\n");
    f.output.sent.clear();
    // The conversion fails before anything is sent, and the message quotes the offending text.
    fields.edit_midi_send_2 = "8x";
    try {
        GeneralOptionsSend(*f.core, fields);
        FAIL();
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'8x' is not a valid integer value");
    }
    EXPECT_TRUE(f.output.sent.empty());
}

}  // namespace
}  // namespace tessaro::testing
