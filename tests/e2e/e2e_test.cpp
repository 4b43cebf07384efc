// The whole program end to end: the real `tessaro` on the offscreen platform, configured
// only through its settings file, a device file and a show file made here; a control
// surface of the tests on a private JACK server (started by the CTest fixture); the LJ
// stand-in on a private link folder. Every process is stopped by its pid.

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "device/device_file.h"
#include "dispatch/sendto_lj.h"
#include "model/control_kind.h"
#include "model/show.h"
#include "tests/midi/jack_surface.h"
#include "tests/support/child_process.h"
#include "tests/support/core_fixture.h"

namespace tessaro::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kButtonStatus = 144, kFirstButton = 60, kButtons = 4;
constexpr int kFaderStatus = 176, kFirstFader = 7, kFaders = 2;
constexpr int kPatchedChannel = 10;

std::uint32_t Pack(int status, int data1, int data2) {
    return static_cast<std::uint32_t>(status | (data1 << 8) | (data2 << 16));
}

void WriteBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Buttons 144/60..63, faders 176/7..8.
void WriteDeviceFile(const std::string& path) {
    TDeviceDef def{};
    def.buttons.count = kButtons + 1;
    for (int b = 1; b <= kButtons; ++b) def.button(b) = {kButtonStatus, kFirstButton + b - 1, {}};
    def.faders.count = kFaders + 1;
    for (int f = 1; f <= kFaders; ++f) def.fader(f) = {kFaderStatus, kFirstFader + f - 1, {}};
    const DeviceImage image = BuildDeviceImage(def);
    WriteBytes(path, image);
}

// The same surface with one control of every other kind after those: button 5 a note
// button 144/70 released by note-off, lit 21 and unlit 3; button 6 a velocity pad 153/36;
// fader 3 a pitch-bend fader on channel 2 (225); fader 4 a 14-bit fader 176/9 (LSB on 41).
constexpr int kNoteButton = 70, kPadStatus = 153, kPad = 36;
constexpr int kBendStatus = 225, kFineFader = 9;
constexpr int kBendChannel = 20, kFineChannel = 21;

void WriteKindsDeviceFile(const std::string& path) {
    TDeviceDef def{};
    def.buttons.count = kButtons + 3;
    for (int b = 1; b <= kButtons; ++b) def.button(b) = {kButtonStatus, kFirstButton + b - 1, {}};
    def.button(5) = {kButtonStatus, kNoteButton, {}};
    WriteControlForm(def.button(5), ControlForm{ControlKind::NoteButton, 21, 3, "Go"});
    def.button(6) = {kPadStatus, kPad, {}};
    WriteControlForm(def.button(6), ControlForm{ControlKind::VelocityButton, 127, 0, "Pad"});
    def.faders.count = kFaders + 3;
    for (int f = 1; f <= kFaders; ++f) def.fader(f) = {kFaderStatus, kFirstFader + f - 1, {}};
    def.fader(3) = {kBendStatus, 0, {}};
    WriteControlForm(def.fader(3), ControlForm{ControlKind::PitchBendFader, 127, 0, "Motor"});
    def.fader(4) = {kFaderStatus, kFineFader, {}};
    WriteControlForm(def.fader(4), ControlForm{ControlKind::FineFader, 127, 0, "Fine"});
    const DeviceImage image = BuildDeviceImage(def);
    WriteBytes(path, image);
}

// Page 1: button 1 fires cue 12 and is lit, button 2 goes to page 2; fader 1 at 40, patched
// to channel 10, fires cuelist 3 above 100. Page 2: other positions and lights.
void WriteShowFile(const std::string& path) {
    auto show = std::make_unique<Show>();
    show->button(1, 1).press_action = Action("lj", "execcmd", "cue", "", "12", "Blackout");
    show->button(1, 1).glow = 1;
    show->button(1, 2).press_action = Action("intcmd", "pagechange", "2", "", "", "Page 2");
    show->fader(1, 1).position = 40;
    show->fader(1, 1).dmxpatch = kPatchedChannel;
    show->fader(1, 1).threshold_up = 100;
    show->fader(1, 1).action_up = Action("lj", "execcmd", "cuelist", "", "3", "Act one");
    show->fader(1, 2).position = 5;
    // The controls of the other kinds (not defined in the plain device file).
    show->button(1, 5).press_action = Action("lj", "execcmd", "cue", "", "15", "Go");
    show->button(1, 5).release_action = Action("lj", "execcmd", "cue", "", "16", "Stop");
    show->button(1, 5).glow = 1;
    show->button(1, 6).press_action = Action("lj", "execcmd", "cue", "", "17", "Pad");
    show->fader(1, 3).position = 30;
    show->fader(1, 3).dmxpatch = kBendChannel;
    show->fader(1, 3).threshold_up = 127;
    show->fader(1, 3).action_up = Action("lj", "execcmd", "cuelist", "", "4", "Act two");
    show->fader(1, 4).position = 5;
    show->fader(1, 4).dmxpatch = kFineChannel;
    show->button(2, 3).glow = 1;
    show->fader(2, 1).position = 90;
    show->fader(2, 2).position = 33;
    WriteBytes(path, show->bytes());
}

// Whether the program's JACK client ("Tessaro...") has any MIDI port now.
bool ProgramHasJackPorts() {
    jack_status_t status{};
    jack_client_t* observer = jack_client_open("e2e-observer", JackNoStartServer, &status);
    if (observer == nullptr) return true;
    const char** ports = jack_get_ports(observer, "^Tessaro", JACK_DEFAULT_MIDI_TYPE, 0);
    const bool any = ports != nullptr && ports[0] != nullptr;
    if (ports != nullptr) jack_free(ports);
    jack_client_close(observer);
    return any;
}

class EndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(surface_->ok()) << "no JACK server (the test fixture starts one)";
        const std::string root = temp.path();
        WriteDevice(root + "/surface.tsd");
        WriteShowFile(root + "/show.tss");
        // The program keeps its settings beside itself: a copy of it in a folder of our own.
        fs::create_directories(root + "/bin");
        fs::copy_file(TESSARO_PATH, root + "/bin/tessaro");
        std::ofstream(root + "/bin/Tessaro2_GeneralSetup.ini")
            << "[midi]\ndevice=" << kDevice << "\ndisableout=0\n"
            << "[startup]\nload_last_tessarofile=1\nlast_tessarofile=" << root << "/show.tss\n"
            << "load_last_device=1\nlast_device=" << root << "/surface.tsd\n"
            << "[view]\nview_showstatus=1\n";

        lj = std::make_unique<ChildProcess>(std::vector<std::string>{TESSARO_LJSIM_PATH},
                                            ChildProcess::Env{{"XDG_RUNTIME_DIR", root}},
                                            root + "/lj.out");
        program =
            std::make_unique<ChildProcess>(std::vector<std::string>{root + "/bin/tessaro"},
                                           ChildProcess::Env{{"XDG_RUNTIME_DIR", root},
                                                             {"XDG_CONFIG_HOME", root + "/config"},
                                                             {"QT_QPA_PLATFORM", "offscreen"}},
                                           root + "/tessaro.out");

        // Running: MIDI open on our surface, the show loaded (its page 1 sent to the
        // surface), LJ found (the DMX-in record arrives).
        ASSERT_TRUE(WaitFor([&] { return surface_->Connected() || !program->Running(); }, 60s))
            << "tessaro did not open the surface's ports";
        ASSERT_TRUE(program->Running()) << Log();
        ASSERT_TRUE(WaitFor([&] { return Has(Pack(kFaderStatus, kFirstFader, 40), 0); }, 60s))
            << "page 1 never reached the surface";
        ASSERT_TRUE(lj_lines.NextMatching(IsDmxRecord, 60s)) << "LJ was never found";
    }

    virtual void WriteDevice(const std::string& path) { WriteDeviceFile(path); }

    void TearDown() override {
        // Still running at the end: nothing on the way made it fail.
        if (program) EXPECT_TRUE(program->Running()) << Log();
        if (program) program->Stop();
        if (lj) lj->Stop();
    }

    std::string Log() const {
        std::ifstream in(temp.path() + "/tessaro.out");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static bool IsDmxRecord(const std::string& line) {
        return line.starts_with("copydata 268 1088 ");
    }
    // Whether the surface received `message` at or after position `from`.
    bool Has(std::uint32_t message, std::size_t from) {
        const auto got = surface_->Received();
        return from <= got.size() && std::find(got.begin() + static_cast<std::ptrdiff_t>(from),
                                               got.end(), message) != got.end();
    }
    // The handle of the program's command list window, from its class link in the link folder.
    std::string CommandListWindow() const {
        std::error_code error;
        const fs::path target =
            fs::read_symlink(temp.path() + "/tessaro-link/class-Tfrm_ljcmd", error);
        const std::string name = target.filename().string();
        return name.starts_with("window-") ? name.substr(7) : "";
    }
    // The program ends by itself after `signal_number`; LJ then hears the five releases,
    // each naming the command list window, and nothing after them.
    void EndWithAndExpectTheReleases(int signal_number) {
        const std::string window = CommandListWindow();
        ASSERT_FALSE(window.empty()) << "the command list window has no class link";
        program->Signal(signal_number);
        const std::optional<int> status = program->WaitForExit(60s);
        ASSERT_TRUE(status) << "the program did not end";
        EXPECT_EQ(*status, 0) << Log();
        program.reset();
        for (const char* code : {"310", "311", "312", "313", "314"}) {
            const auto line = lj_lines.NextMatching(
                [](const std::string& l) { return l.starts_with("message "); }, 20s);
            EXPECT_EQ(line.value_or("(none)"), std::string("message 2624 ") + code + " " + window);
        }
        EXPECT_FALSE(lj_lines.NextMatching(
            [](const std::string& l) { return l.starts_with("message "); }, 1s));
    }
    std::optional<std::string> LjLine(const std::string& exact) {
        return lj_lines.NextMatching([&](const std::string& l) { return l == exact; }, 60s);
    }
    // A DMX-in record reaching LJ with `level` (two lower-case hex digits) on `channel`.
    bool LjLevel(int channel, const char* level) {
        const std::size_t at =
            std::string("copydata 268 1088 ").size() + 2 * (kDmxLevelsOffset + channel - 1);
        return lj_lines
            .NextMatching(
                [&](const std::string& l) { return IsDmxRecord(l) && l.substr(at, 2) == level; },
                60s)
            .has_value();
    }

    static constexpr const char* kDevice = "e2e-surface:midi";
    TempFolder temp;  // before the programs: removed after they have stopped
    std::unique_ptr<JackSurface> surface_ = std::make_unique<JackSurface>("e2e-surface");
    std::unique_ptr<ChildProcess> lj, program;
    LineReader lj_lines{temp.path() + "/lj.out"};
};

TEST_F(EndToEnd, APressReachesLjItsLightComesBackAndAPageChangeRefreshesTheSurface) {
    std::size_t mark = surface_->Received().size();
    surface_->Send({kButtonStatus, kFirstButton, 127});
    EXPECT_TRUE(LjLine("message 2026 12 1")) << "the cue never reached LJ";
    EXPECT_TRUE(WaitFor([&] { return Has(Pack(kButtonStatus, kFirstButton, 127), mark); }, 60s))
        << "the button's light did not come back";

    mark = surface_->Received().size();
    surface_->Send({kButtonStatus, kFirstButton + 1, 127});  // to page 2
    const std::vector<std::uint32_t> page2{
        Pack(kFaderStatus, kFirstFader, 90),        Pack(kFaderStatus, kFirstFader + 1, 33),
        Pack(kButtonStatus, kFirstButton, 0),       Pack(kButtonStatus, kFirstButton + 1, 0),
        Pack(kButtonStatus, kFirstButton + 2, 127), Pack(kButtonStatus, kFirstButton + 3, 0)};
    EXPECT_TRUE(WaitFor(
        [&] {
            return std::all_of(page2.begin(), page2.end(),
                               [&](std::uint32_t m) { return Has(m, mark); });
        },
        60s))
        << "page 2 did not reach every fader and light";
}

TEST_F(EndToEnd, AFaderCrossingItsThresholdFiresItsActionAndItsLevelReachesTheDmxRecord) {
    surface_->Send({kFaderStatus, kFirstFader, 64});  // 2 x 64 = 128 > 100
    EXPECT_TRUE(LjLine("message 2025 3 1")) << "the cuelist never reached LJ";
    const std::size_t level_at =
        std::string("copydata 268 1088 ").size() + 2 * (kDmxLevelsOffset + kPatchedChannel - 1);
    auto record = lj_lines.NextMatching(
        [&](const std::string& l) { return IsDmxRecord(l) && l.substr(level_at, 2) == "80"; }, 60s);
    EXPECT_TRUE(record) << "level 128 on channel 10 never reached LJ";
}

// The surface's JACK client ends (as when it is unplugged) and a new one of the same name
// comes: the program takes it up again by itself and shows it the current page.
TEST_F(EndToEnd, ASurfaceThatEndsAndComesBackIsTakenUpAgainWithItsPage) {
    surface_.reset();
    // The program lets go of its ports once it has seen the surface gone.
    ASSERT_TRUE(WaitFor([] { return !ProgramHasJackPorts(); }, 60s))
        << "the program kept its ports of the vanished surface";
    surface_ = std::make_unique<JackSurface>("e2e-surface");
    ASSERT_TRUE(surface_->ok());
    ASSERT_TRUE(WaitFor([&] { return surface_->Connected() || !program->Running(); }, 60s))
        << "the surface was not taken up again";
    ASSERT_TRUE(program->Running()) << Log();
    const std::vector<std::uint32_t> page1{
        Pack(kFaderStatus, kFirstFader, 40), Pack(kFaderStatus, kFirstFader + 1, 5),
        Pack(kButtonStatus, kFirstButton, 127), Pack(kButtonStatus, kFirstButton + 1, 0)};
    EXPECT_TRUE(WaitFor(
        [&] {
            return std::all_of(page1.begin(), page1.end(),
                               [&](std::uint32_t m) { return Has(m, 0); });
        },
        60s))
        << "the surface did not get its page back";
    surface_->Send({kButtonStatus, kFirstButton, 127});
    EXPECT_TRUE(LjLine("message 2026 12 1")) << "a press after the return did not reach LJ";
}

// Closing the main window (SIGTERM, as the desktop's session end does) runs the closing
// steps, which reset the surface; then the command list window releases LJ's lists.
TEST_F(EndToEnd, ClosingTheMainWindowResetsTheSurfaceAndReleasesLjsLists) {
    const std::size_t mark = surface_->Received().size();
    EndWithAndExpectTheReleases(SIGTERM);
    EXPECT_TRUE(Has(Pack(kFaderStatus, kFirstFader, 0), mark)) << "fader 1 was not reset";
    EXPECT_TRUE(Has(Pack(kButtonStatus, kFirstButton, 0), mark)) << "button 1 was not reset";
}

// "Exit" (SIGINT, Ctrl+C in the starting terminal) skips the closing steps; LJ's lists are
// still released.
TEST_F(EndToEnd, ExitReleasesLjsListsWithoutResettingTheSurface) {
    const std::size_t mark = surface_->Received().size();
    EndWithAndExpectTheReleases(SIGINT);
    EXPECT_FALSE(Has(Pack(kFaderStatus, kFirstFader, 0), mark)) << "Exit reset the surface";
}

// A surface speaking every kind of control plays the show: notes released by note-off,
// velocity pads, a pitch-bend motor fader and a 14-bit fader, with their lights and motor
// places sent back in their own form, and reset in that form at closing.
class KindsEndToEnd : public EndToEnd {
  protected:
    void WriteDevice(const std::string& path) override { WriteKindsDeviceFile(path); }
};

TEST_F(KindsEndToEnd, EveryKindOfControlPlaysTheShowAndIsAnsweredInItsOwnForm) {
    // Page 1 reached the surface in each control's form: the pitch-bend fader at 30 as
    // 30 x 129, the 14-bit fader at 5 as MSB and LSB, the note button's colour.
    const std::vector<std::uint32_t> page1{
        Pack(kBendStatus, 30, 30), Pack(kFaderStatus, kFineFader, 5),
        Pack(kFaderStatus, kFineFader + 32, 5), Pack(kButtonStatus, kNoteButton, 21)};
    EXPECT_TRUE(WaitFor(
        [&] {
            return std::all_of(page1.begin(), page1.end(),
                               [&](std::uint32_t m) { return Has(m, 0); });
        },
        60s))
        << "page 1 did not reach the controls of the other kinds";

    surface_->Send({kButtonStatus, kNoteButton, 127});
    EXPECT_TRUE(LjLine("message 2026 15 1")) << "the note button's press never reached LJ";
    surface_->Send({0x80, kNoteButton, 64});
    EXPECT_TRUE(LjLine("message 2026 16 1")) << "the note-off never released the note button";
    surface_->Send({kPadStatus, kPad, 90});
    EXPECT_TRUE(LjLine("message 2026 17 1")) << "the soft pad hit was not a press";

    // 16306 of 16383: position 127 fires the up action, the level is 254, which the 7-bit
    // scale (2 x value, 254 shown as 255) can never give.
    surface_->Send({kBendStatus, 50, 127});
    EXPECT_TRUE(LjLine("message 2025 4 1")) << "the pitch-bend fader's threshold never fired";
    EXPECT_TRUE(LjLevel(kBendChannel, "fe")) << "level 254 never reached LJ";
    // MSB 100 and LSB 127: 12927, level 201, an odd level that 7 bits never give.
    surface_->Send({kFaderStatus, kFineFader, 100});
    surface_->Send({kFaderStatus, kFineFader + 32, 127});
    EXPECT_TRUE(LjLevel(kFineChannel, "c9")) << "level 201 never reached LJ";

    const std::size_t mark = surface_->Received().size();
    EndWithAndExpectTheReleases(SIGTERM);
    for (std::uint32_t reset : {Pack(kBendStatus, 0, 0), Pack(kFaderStatus, kFineFader, 0),
                                Pack(kFaderStatus, kFineFader + 32, 0),
                                Pack(kButtonStatus, kNoteButton, 3), Pack(kPadStatus, kPad, 0)}) {
        EXPECT_TRUE(Has(reset, mark)) << std::hex << reset;
    }
}

}  // namespace
}  // namespace tessaro::testing
