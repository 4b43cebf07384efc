// The [ola] keys: their defaults, what is accepted and what is refused with a message, in
// the settings file and in the general options window.
#include "app/ola_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/general_options.h"
#include "model/errors.h"
#include "platform/profile/profile_file.h"
#include "tests/ola/ola_program.h"

namespace tessaro::testing {
namespace {

// One settings file and what loading its [ola] section must give. name becomes the test's suffix;
// enabled, universe and port are the expected values after LoadOla; refused lists the expected
// messages in the order LoadOla returns them.
struct FileCase {
    const char* name;
    const char* ola_section;  // the [ola] lines of the file
    bool enabled;
    std::uint32_t universe;
    std::uint16_t port;
    std::vector<std::string> refused;
};

class OlaSettingsFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(OlaSettingsFile, ReadsAcceptedValuesAndRefusesTheRestWithTheirDefaults) {
    const FileCase& c = GetParam();
    OlaProgram p;
    std::ofstream(p.dir / "Tessaro2_GeneralSetup.ini") << c.ola_section;
    Settings settings;
    // The start values differ from every expected result: 4242 is neither a default nor a case
    // value, and enabled starts inverted. A key that LoadOla left untouched therefore fails the
    // check instead of passing by chance.
    settings.ola_enabled = !c.enabled;  // every key is set, also when it falls back
    settings.ola_universe = 4242;
    settings.ola_port = 4242;
    const std::vector<std::string> refused = SettingsFile(p.dir.string()).LoadOla(settings);
    EXPECT_EQ(settings.ola_enabled, c.enabled);
    EXPECT_EQ(settings.ola_universe, c.universe);
    EXPECT_EQ(settings.ola_port, c.port);
    EXPECT_EQ(refused, c.refused);
}

// Builds the message for a value refused in the file. Refused("port", "0", kPortRule, "9010") ends
// with "The settings file's [ola] port is taken as 9010."
std::string Refused(const std::string& key, const std::string& value, const std::string& rule,
                    const std::string& used) {
    return "OLA " + key + " '" + value + "' refused: " + rule + ". The settings file's [ola] " +
           key + " is taken as " + used + ".";
}
// The rule texts are shared with the options-window cases below, whose messages end after the rule
// and lack the "taken as" sentence.
const std::string kUniverseRule = "a universe is a number from 0 to 4294967295";
const std::string kPortRule = "olad's RPC port is a number from 1 to 65535";
const std::string kSwitchRule = "write 1 (on) or 0 (off)";

// A refused value falls back to the key's default (enabled 0, universe 1, port 9010), not to what
// Settings held, while valid keys beside it are still read. 4294967296 is one past the largest
// universe and 0 lies below the smallest port. Section and key names match in any case, blanks
// around '=' are ignored and 007 reads as 7. "1 2" and a 20-digit port are refused rather than cut
// short or wrapped.
INSTANTIATE_TEST_SUITE_P(
    Cases, OlaSettingsFile,
    ::testing::Values(
        FileCase{"NoFileIsOff", "", false, 1, 9010, {}},
        FileCase{"LowestValues", "[ola]\nenabled=1\nuniverse=0\nport=1\n", true, 0, 1, {}},
        FileCase{"HighestValues",
                 "[ola]\nenabled=0\nuniverse=4294967295\nport=65535\n",
                 false,
                 4294967295u,
                 65535,
                 {}},
        FileCase{
            "CaseBlanksAndLeadingZeros", "[OLA]\nENABLED = 1\nuniverse=007\n", true, 7, 9010, {}},
        FileCase{"EnabledYes",
                 "[ola]\nenabled=yes\n",
                 false,
                 1,
                 9010,
                 {Refused("enabled", "yes", kSwitchRule, "0")}},
        FileCase{"EnabledTwo",
                 "[ola]\nenabled=2\nuniverse=1\n",
                 false,
                 1,
                 9010,
                 {Refused("enabled", "2", kSwitchRule, "0")}},
        FileCase{"UniverseAndPortOneTooHigh",
                 "[ola]\nenabled=1\nuniverse=4294967296\nport=0\n",
                 true,
                 1,
                 9010,
                 {Refused("universe", "4294967296", kUniverseRule, "1"),
                  Refused("port", "0", kPortRule, "9010")}},
        FileCase{"NegativeUniverseAndPortTooHigh",
                 "[ola]\nenabled=1\nuniverse=-1\nport=65536\n",
                 true,
                 1,
                 9010,
                 {Refused("universe", "-1", kUniverseRule, "1"),
                  Refused("port", "65536", kPortRule, "9010")}},
        FileCase{"BlankInsideAndTooManyDigits",
                 "[ola]\nuniverse=1 2\nport=99999999999999999999\n",
                 false,
                 1,
                 9010,
                 {Refused("universe", "1 2", kUniverseRule, "1"),
                  Refused("port", "99999999999999999999", kPortRule, "9010")}}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

// 3000000000 is above the largest signed 32-bit value, so reading it back equal shows the universe
// is kept unsigned. Finding [view] before [ola] checks that the section is written after the
// others.
TEST(OlaSettings, SaveWritesTheSectionAfterTheOthersAndReadsBackTheSame) {
    OlaProgram p;
    Settings settings;
    settings.ola_enabled = true;
    settings.ola_universe = 3000000000u;
    settings.ola_port = 9011;
    const SettingsFile file(p.dir.string());
    file.Save(settings);
    std::ifstream in(file.path());
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto view = text.find("[view]"), ola = text.find("[ola]");
    ASSERT_NE(ola, std::string::npos) << text;
    EXPECT_LT(view, ola);
    EXPECT_NE(text.find("enabled=1"), std::string::npos) << text;
    Settings back;
    EXPECT_TRUE(file.LoadOla(back).empty());
    EXPECT_TRUE(back.ola_enabled);
    EXPECT_EQ(back.ola_universe, 3000000000u);
    EXPECT_EQ(back.ola_port, 9011);
}

// Each refused key at program start reaches the message double's errors, in file order. The
// program is still created, with OLA off and its status reading "Off".
TEST(OlaSettings, AValueRefusedAtStartReachesTheOperatorAndTheProgramRunsOn) {
    OlaProgram p;
    p.Create("[ola]\nenabled=on\nuniverse=x\n");
    EXPECT_EQ(p.messages.errors,
              (std::vector<std::string>{Refused("enabled", "on", kSwitchRule, "0"),
                                        Refused("universe", "x", kUniverseRule, "1")}));
    EXPECT_FALSE(p.core().settings.ola_enabled);
    EXPECT_EQ(p.core().status.lbl_ola_status, "Off");
}

// Show copies the loaded [ola] values into the window's fields, and OkSave writes the edited
// fields to the settings file as text. With the output switched off, the status stays "Off".
TEST(OlaOptions, ShowingFillsTheOlaFieldsAndOkSaveStoresThem) {
    OlaProgram p;
    MainWindowCore& app = p.Create("[ola]\nenabled=1\nuniverse=5\nport=9100\n");
    GeneralOptionsFields fields;
    GeneralOptionsShow(app, fields);
    EXPECT_TRUE(fields.check_setup_ola_enabled);
    EXPECT_EQ(fields.txt_setup_ola_universe, "5");
    EXPECT_EQ(fields.txt_setup_ola_port, "9100");

    fields.check_setup_ola_enabled = false;
    fields.txt_setup_ola_universe = "6";
    fields.txt_setup_ola_port = "9200";
    GeneralOptionsOkSave(app, fields);
    const std::string path = app.settings_file().path();
    EXPECT_EQ(platform::GetPrivateProfileString("ola", "enabled", "", path), "0");
    EXPECT_EQ(platform::GetPrivateProfileString("ola", "universe", "", path), "6");
    EXPECT_EQ(platform::GetPrivateProfileString("ola", "port", "", path), "9200");
    EXPECT_EQ(p.core().status.lbl_ola_status, "Off");
}

// Messages thrown from the window give only the rule. An empty universe is refused like any other
// text that is not a number.
TEST(OlaOptions, OkSaveRefusesABadUniverseOrPortAndChangesNothing) {
    const struct {
        const char* universe;
        const char* port;
        std::string message;
    } cases[] = {
        {"abc", "9010", "OLA universe 'abc' refused: " + kUniverseRule + "."},
        {"", "9010", "OLA universe '' refused: " + kUniverseRule + "."},
        {"4294967296", "9010", "OLA universe '4294967296' refused: " + kUniverseRule + "."},
        {"1", "0", "OLA port '0' refused: " + kPortRule + "."},
        {"1", "70000", "OLA port '70000' refused: " + kPortRule + "."},
    };
    // Each case gets a fresh program and folder, so no case sees a file that another case saved.
    for (const auto& c : cases) {
        OlaProgram p;
        MainWindowCore& app = p.Create("[ola]\nuniverse=5\n");
        GeneralOptionsFields fields;
        GeneralOptionsShow(app, fields);
        fields.check_setup_ola_enabled = true;
        // Autosave is switched on as well, so an autosave still false afterwards shows that the
        // whole save was refused, not just its OLA part.
        fields.check_setup_exit_autosave = true;
        fields.txt_setup_ola_universe = c.universe;
        fields.txt_setup_ola_port = c.port;
        try {
            GeneralOptionsOkSave(app, fields);
            // OkSave reaching this line means it returned normally for a value it must refuse.
            ADD_FAILURE() << "accepted " << c.universe << " " << c.port;
        } catch (const TessaroError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        EXPECT_FALSE(p.core().settings.ola_enabled) << c.universe << " " << c.port;
        EXPECT_FALSE(p.core().settings.autosave);
        EXPECT_EQ(p.core().settings.ola_universe, 5u);
        // The default "none" comes back only when no [ola] enabled key was written, so the file is
        // still as Create left it.
        EXPECT_EQ(
            platform::GetPrivateProfileString("ola", "enabled", "none", app.settings_file().path()),
            "none");
    }
}

}  // namespace
}  // namespace tessaro::testing
