// QLC+ input profiles written for these tests, read into controls.
#include "device/qlc_profile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "model/errors.h"
#include "tests/device/temp_dir.h"

namespace tessaro {
namespace {

// Builds a small input profile; an empty type leaves out the Type element, which is the form an
// older profile has.
std::string Profile(const std::string& type, const std::string& channels) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE InputProfile>\n"
           "<InputProfile xmlns=\"http://www.qlcplus.org/InputProfile\">\n"
           " <Creator><Name>Q Light Controller Plus</Name><Version>4.12.7</Version></Creator>\n"
           " <Manufacturer>Test</Manufacturer>\n <Model>Surface</Model>\n" +
           (type.empty() ? std::string() : " <Type>" + type + "</Type>\n") + channels +
           "</InputProfile>\n";
}

// One channel element with its number, name and control type.
std::string Channel(int number, const std::string& name, const std::string& type) {
    return " <Channel Number=\"" + std::to_string(number) + "\">\n  <Name>" + name +
           "</Name>\n  <Type>" + type + "</Type>\n </Channel>\n";
}

// One expected control: whether it lands in the button grid, its MIDI status and data byte, the
// proposed kind and the name.
struct Expected {
    bool button;
    std::int32_t status, data1;
    ControlKind kind;
    const char* name;
};

TEST(QlcProfile, ChannelsBecomeControlsInTheProfilesOrder) {
    // Channel numbers encode the message: below 128 is a control change (176, data1 = number), 128
    // + n a note (144, data1 n), 256 + n polyphonic pressure (160), 513 pitch bend (224, data1 0),
    // and each 4096 adds one MIDI channel, so 4096 * 2 + 128 + 60 becomes status 146 with data1
    // 60.
    const std::string xml = Profile(
        "MIDI", Channel(0, "Slider 1", "Slider") + Channel(7, "Knob 8", "Knob") +
                    Channel(45, "Play", "Button") + Channel(128 + 36, "Pad 1", "Button") +
                    Channel(4096 * 2 + 128 + 60, "Pad ch3", "Button") +
                    Channel(513, "Fader 9", "Slider") +
                    Channel(4096 * 15 + 513, "Fader ch16", "Slider") +
                    Channel(256 + 40, "Pressure", "Button") +
                    Channel(128 + 70, "Note fader", "Slider") + Channel(46, "Next", "Next Page"));
    const ProfileImport got = ParseQlcProfile(xml, "test.qxi");
    // The channel type decides the grid: Button and Next Page become buttons, Slider and Knob
    // become faders, and a note under a slider stays Standard.
    const std::vector<Expected> expected{{false, 176, 0, ControlKind::Standard, "Slider 1"},
                                         {false, 176, 7, ControlKind::Standard, "Knob 8"},
                                         {true, 176, 45, ControlKind::Standard, "Play"},
                                         {true, 144, 36, ControlKind::NoteButton, "Pad 1"},
                                         {true, 146, 60, ControlKind::NoteButton, "Pad ch3"},
                                         {false, 224, 0, ControlKind::PitchBendFader, "Fader 9"},
                                         {false, 239, 0, ControlKind::PitchBendFader, "Fader ch16"},
                                         {true, 160, 40, ControlKind::VelocityButton, "Pressure"},
                                         {false, 144, 70, ControlKind::Standard, "Note fader"},
                                         {true, 176, 46, ControlKind::Standard, "Next"}};
    ASSERT_EQ(got.controls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ImportedControl& c = got.controls[i];
        EXPECT_EQ(c.button, expected[i].button) << i;
        EXPECT_EQ(c.status, expected[i].status) << i;
        EXPECT_EQ(c.data1, expected[i].data1) << i;
        EXPECT_EQ(c.form.kind, expected[i].kind) << i;
        EXPECT_EQ(c.form.name, expected[i].name) << i;
    }
    EXPECT_TRUE(got.unusable.empty());
}

TEST(QlcProfile, ChannelsTessaroCannotUseAreListedWithTheirReason) {
    // Each refused channel is reported with its number plus one and a reason; only the plain
    // slider on channel 2 is kept.
    const std::string xml = Profile(
        "MIDI", Channel(1, "Jog", "Encoder") + Channel(400, "Program 17", "Button") +
                    Channel(512, "Aftertouch", "Slider") + Channel(513, "Bend key", "Button") +
                    Channel(530, "Beat", "Button") + Channel(2, "Fader 3", "Slider"));
    const ProfileImport got = ParseQlcProfile(xml, "test.qxi");
    ASSERT_EQ(got.controls.size(), 1u);
    EXPECT_EQ(got.controls[0].form.name, "Fader 3");
    const std::vector<std::string> expected{
        "Channel 2 \"Jog\": an encoder sends relative steps",
        "Channel 401 \"Program 17\": a program change carries no value",
        "Channel 513 \"Aftertouch\": channel aftertouch has no control number",
        "Channel 514 \"Bend key\": a pitch wheel as a button",
        "Channel 531 \"Beat\": not a control's message (e.g. beat clock)"};
    // The list keeps the order of the profile.
    EXPECT_EQ(got.unusable, expected);
}

TEST(QlcProfile, RefusesWhatIsNotAMidiProfile) {
    // A non-MIDI type, a root that is not InputProfile and text that is not XML all throw
    // TessaroError.
    EXPECT_THROW(ParseQlcProfile(Profile("OSC", Channel(0, "A", "Slider")), "osc.qxi"),
                 TessaroError);
    EXPECT_THROW(ParseQlcProfile("<Workspace/>", "w.qxw"), TessaroError);
    EXPECT_THROW(ParseQlcProfile("not xml at all", "x.qxi"), TessaroError);
    // An older profile without a type is a MIDI one.
    EXPECT_EQ(ParseQlcProfile(Profile("", Channel(0, "A", "Slider")), "old.qxi").controls.size(),
              1u);
}

TEST(QlcProfile, ReadsAFileAndReportsOneThatCannotBeRead) {
    testing::TempDir dir;
    const std::string path = dir.file("Surface.qxi");
    // Written to disk so that ReadQlcProfile reads it back; the temporary stream is closed at the
    // end of the statement.
    std::ofstream(path) << Profile("MIDI", Channel(128 + 1, "Pad", "Button"));
    EXPECT_EQ(ReadQlcProfile(path).controls.size(), 1u);
    // A file that cannot be opened throws rather than giving an empty import.
    EXPECT_THROW(ReadQlcProfile(dir.file("missing.qxi")), TessaroError);
}

}  // namespace
}  // namespace tessaro
