// Every kind of control through real JACK ports: a surface of the tests speaks note buttons
// released by note-off, velocity pads, a pitch-bend fader and a 14-bit fader to TMidiInput;
// the lights and motor positions come back through TMidiOutput in each control's own form.
// The definition is made in the device editor, saved and loaded again before it plays.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "device/device_editor.h"
#include "device/device_file.h"
#include "dispatch/commands.h"
#include "dispatch/editors.h"
#include "dispatch/midiunit.h"
#include "midi/midi_input.h"
#include "midi/midi_output.h"
#include "platform/midi/rtmidi_system.h"
#include "platform/uipost/test_ui_thread.h"
#include "tests/midi/jack_surface.h"
#include "tests/support/core_fixture.h"
#include "tests/support/packed_message.h"

namespace tessaro {
namespace {

using namespace std::chrono_literals;
using testing::Action;

constexpr const char* kSurfaceName = "kinds-surface:midi";

using testing::Pack;

class JackKinds : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(surface.ok()) << "no JACK server (the test fixture starts one)";
        ASSERT_TRUE(SurfaceListed()) << "the surface's ports never appeared";
        fx.core->midi_out = &output;
        fx.core->state.selected_button = 99;
        input.OnMidiInput = [this] {
            while (input.PendingCount() > 0) {
                auto e = input.TakeEvent();
                HandleMidiEvent(*fx.core, e->Status, e->Data1, e->Data2);
            }
        };
        folder =
            std::filesystem::temp_directory_path() /
            ("tessaro-kinds-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        input.Close();
        output.Close();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    bool SurfaceListed() {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name;
            for (unsigned n = 0; n < system->InputCount(); ++n) {
                if (system->InputName(n, name) == platform::midi_result::kOk &&
                    name == kSurfaceName)
                    return true;
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    void Connect() {
        input.SetProductName(kSurfaceName);
        input.Open();
        ASSERT_TRUE(input.IsOpen()) << input.ErrorText(input.Error());
        input.Start();
        output.SetProductName(kSurfaceName);
        ASSERT_TRUE(output.Open()) << output.ErrorText(output.Error());
    }
    // Sends the messages until the surface has received `answer` since the first send; a
    // busy machine may miss a JACK period and what it carried.
    bool SendUntil(const std::vector<std::vector<std::uint8_t>>& messages, std::uint32_t answer) {
        const std::size_t mark = surface.Received().size();
        const auto answered = [&] {
            const auto got = surface.Received();
            return std::find(got.begin() + static_cast<std::ptrdiff_t>(std::min(mark, got.size())),
                             got.end(), answer) != got.end();
        };
        for (int attempt = 0; attempt < 20; ++attempt) {
            for (const auto& m : messages) {
                if (m.size() == 3) surface.Send({m[0], m[1], m[2]});
            }
            if (ui.RunUntil(answered, 1s)) return true;
        }
        return false;
    }
    // LJ cue numbers fired so far, in order, without repeats in a row.
    std::vector<int> Cues() const {
        std::vector<int> cues;
        for (const auto& m : fx.ljMessages()) {
            if (cues.empty() || cues.back() != m.wParam) cues.push_back(m.wParam);
        }
        return cues;
    }
    // Makes the definition in the device editor as an operator would, saves it, and loads
    // it into the core under test through another editor.
    void DefineThroughTheEditor() {
        testing::CoreFixture maker;
        DeviceEditor editor(*maker.core);
        const auto add = [&](DeviceGrid grid, std::string b1, std::string b2, std::string kind,
                             std::string lit = "", std::string unlit = "") {
            LearnFields& learn = maker.core->learn;
            const bool buttons = grid == DeviceGrid::Buttons;
            (buttons ? learn.txt_add_btn_byte1 : learn.txt_add_fader_byte1) = b1;
            (buttons ? learn.txt_add_btn_byte2 : learn.txt_add_fader_byte2) = b2;
            buttons ? editor.Button1Click() : editor.Button3Click();
            const int row = (buttons ? editor.next_button_id : editor.next_fader_id) - 1;
            editor.EditCell(grid, kKindColumn, row, kind);
            if (!lit.empty()) editor.EditCell(grid, kLitColumn, row, lit);
            if (!unlit.empty()) editor.EditCell(grid, kUnlitColumn, row, unlit);
        };
        add(DeviceGrid::Buttons, "144", "60", "Note button", "5", "1");
        add(DeviceGrid::Buttons, "153", "36", "Velocity button", "45", "0");
        add(DeviceGrid::Faders, "224", "0", "Pitch-bend fader");
        add(DeviceGrid::Faders, "176", "7", "14-bit fader");
        const std::string path = (folder / "kinds.tsd").string();
        editor.BitBtn4Click(path);
        ASSERT_TRUE(maker.messages.errors.empty()) << maker.messages.errors.front();

        DeviceEditor loader(*fx.core);
        ASSERT_TRUE(loader.LoadDeviceFile(path));
    }

    testing::CoreFixture fx;
    testing::JackSurface surface{"kinds-surface"};
    std::unique_ptr<platform::MidiSystem> system = platform::CreateRtMidiSystem("Tessaro");
    platform::TestUiThread ui;
    TMidiInput input{*system, ui};
    TMidiOutput output{*system, ui};
    std::filesystem::path folder;
};

TEST_F(JackKinds, NoteButtonsAndVelocityPadsPressReleaseAndLightInTheirColours) {
    DefineThroughTheEditor();
    fx.core->show.button(1, 1).press_action = Action("lj", "execcmd", "cue", "", "1");
    fx.core->show.button(1, 1).release_action = Action("lj", "execcmd", "cue", "", "2");
    fx.core->show.button(1, 1).glow = 1;
    fx.core->show.button(1, 2).press_action = Action("lj", "execcmd", "cue", "", "3");
    fx.core->show.button(1, 2).release_action = Action("lj", "execcmd", "cue", "", "4");
    Connect();

    // Note-on then note-off: press, then release; the light is a note-on with the lit value.
    ASSERT_TRUE(SendUntil({{144, 60, 127}}, Pack(144, 60, 5)));
    ASSERT_TRUE(SendUntil({{128, 60, 0}}, Pack(144, 60, 5)));
    EXPECT_EQ(Cues(), (std::vector<int>{1, 2}));
    // A velocity pad: 90 is a press, its note-off with velocity 64 a release; unlit is 0.
    ASSERT_TRUE(SendUntil({{153, 36, 90}}, Pack(153, 36, 0)));
    ASSERT_TRUE(SendUntil({{137, 36, 64}}, Pack(153, 36, 0)));
    EXPECT_EQ(Cues(), (std::vector<int>{1, 2, 3, 4}));
    // A lit pad shows its colour.
    fx.core->show.button(1, 2).glow = 1;
    ASSERT_TRUE(SendUntil({{153, 36, 30}}, Pack(153, 36, 45)));
    EXPECT_EQ(Cues().back(), 3);
}

TEST_F(JackKinds, PitchBendAnd14BitFadersFireThresholdsSetFullLevelsAndMoveTheirMotors) {
    DefineThroughTheEditor();
    TFaderRec& bend = fx.core->show.fader(1, 1);
    bend.dmxpatch = 10;
    bend.threshold_up = 127;  // above position 63
    bend.action_up = Action("lj", "execcmd", "cue", "", "7");
    TFaderRec& fine = fx.core->show.fader(1, 2);
    fine.dmxpatch = 11;
    fx.core->state.selected_fader = 1;  // the on-screen fader follows fader 1
    ShowFaderDetails(*fx.core);
    Connect();

    // 8192 is position 64: the up action fires, the level is the 14-bit value on 0..255,
    // and the selected fader's motor is sent its place as one pitch-bend message.
    ASSERT_TRUE(SendUntil({{224, 0, 64}}, Pack(224, 0, 64)));
    EXPECT_EQ(Cues(), (std::vector<int>{7}));
    EXPECT_EQ(fx.core->state.dmxLevel(10), 128);
    EXPECT_EQ(bend.position, 64);
    ASSERT_TRUE(SendUntil({{224, 50, 127}}, Pack(224, 50, 127)));  // 16306
    EXPECT_EQ(fx.core->state.dmxLevel(10), 254);

    // The 14-bit pair: MSB 100 then LSB 64 is 12864, a level between two 7-bit steps.
    fx.core->state.selected_fader = 2;
    ShowFaderDetails(*fx.core);
    ASSERT_TRUE(SendUntil({{176, 7, 100}, {176, 39, 64}}, Pack(176, 7, 100)));
    ASSERT_TRUE(ui.RunUntil([&] { return fx.core->state.dmxLevel(11) == 200; }, 10s))
        << fx.core->state.dmxLevel(11);
    EXPECT_EQ(fine.position, 100);

    // A page change sends every fader back in its own form: page 2 holds other places.
    fx.core->show.fader(2, 1).position = 126;
    fx.core->show.fader(2, 2).position = 1;
    const std::size_t mark = surface.Received().size();
    SetPage(*fx.core, 2);
    const std::vector<std::uint32_t> expected{Pack(224, 126, 126), Pack(176, 7, 1),
                                              Pack(176, 39, 1)};
    ASSERT_TRUE(ui.RunUntil(
        [&] {
            const auto got = surface.Received();
            return got.size() >= mark + 3 &&
                   std::search(got.begin() + static_cast<std::ptrdiff_t>(mark), got.end(),
                               expected.begin(), expected.end()) != got.end();
        },
        10s));
}

// A device file as every earlier version wrote it: no tag in its reserved bytes, whatever
// else they hold. It plays exactly as before: press only at 127, light 127/0, a fader's
// value as data-2 and level 2 x value.
TEST_F(JackKinds, AnOlderDeviceFileBehavesAsBefore) {
    TDeviceDef def{};
    def.buttons.count = 2;
    def.button(1) = {176, 73, {}};
    def.faders.count = 2;
    def.fader(1) = {176, 81, {}};
    for (int i = 1; i <= kControlCount; ++i) {
        for (std::size_t k = 1; k < sizeof def.button(i).reserved; ++k) {
            def.button(i).reserved[k] = static_cast<std::uint8_t>(k * 7);
            def.fader(i).reserved[k] = static_cast<std::uint8_t>(k * 3);
        }
    }
    const std::string path = (folder / "old.tsd").string();
    SaveDeviceFile(def, path);
    DeviceEditor loader(*fx.core);
    ASSERT_TRUE(loader.LoadDeviceFile(path));
    fx.core->show.button(1, 1).press_action = Action("lj", "execcmd", "cue", "", "1");
    fx.core->show.button(1, 1).release_action = Action("lj", "execcmd", "cue", "", "2");
    fx.core->show.fader(1, 1).dmxpatch = 5;
    fx.core->state.selected_fader = 1;
    ShowFaderDetails(*fx.core);
    Connect();

    ASSERT_TRUE(SendUntil({{176, 73, 100}}, Pack(176, 73, 0)));
    ASSERT_TRUE(SendUntil({{176, 73, 127}}, Pack(176, 73, 0)));
    EXPECT_EQ(Cues(), (std::vector<int>{2, 1}));
    ASSERT_TRUE(SendUntil({{176, 81, 127}}, Pack(176, 81, 127)));
    EXPECT_EQ(fx.core->state.dmxLevel(5), 255);
    ASSERT_TRUE(SendUntil({{176, 81, 64}}, Pack(176, 81, 64)));
    EXPECT_EQ(fx.core->state.dmxLevel(5), 128);
    // A note-off on a standard note control is no control of this file.
    EXPECT_EQ(KindOf(fx.core->device.button(1)), ControlKind::Standard);
}

}  // namespace
}  // namespace tessaro
