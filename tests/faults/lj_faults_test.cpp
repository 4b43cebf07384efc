// LJ failing under a running show: the stand-in killed in the middle of a stream of fader
// moves, and a stand-in that stops answering. The bridge must never wait longer than its
// link's time-out, finish every move, and find LJ again when it comes back.

#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include "dispatch/midiunit.h"
#include "dispatch/sendto_lj.h"
#include "model/core.h"
#include "platform/link/socket_window_messages.h"
#include "tests/support/child_process.h"
#include "tests/support/core_fixture.h"
#include "tests/support/recording_doubles.h"

namespace tessaro::testing {
namespace {

using platform::link::SocketWindowMessages;

struct NullReceiver : platform::WindowReceiver {
    std::int32_t OnCopyData(WindowHandle, const platform::CopyData&) override { return 0; }
};

constexpr int kFaderStatus = 176;
constexpr int kFaderData1 = 81;
constexpr int kPatchedChannel = 5;
constexpr int kMoves = 1500;

class LjFaults : public ::testing::Test {
  protected:
    LjFaults() {
        core->messages = &messages;
        core->midi_out = &midi;
        core->lj = &lj;
        lj.SetMainWindow(link.CreateLocalWindow("TForm1", &receiver));
        core->device.faders.count = 2;
        core->device.fader(1) = {kFaderStatus, kFaderData1, {}};
        core->show.fader(1, 1).dmxpatch = kPatchedChannel;
    }

    std::unique_ptr<ChildProcess> StartStandIn(const std::string& out,
                                               std::vector<std::string> args = {}) {
        args.insert(args.begin(), TESSARO_LJSIM_PATH);
        auto sim = std::make_unique<ChildProcess>(
            args, ChildProcess::Env{{"XDG_RUNTIME_DIR", dir.path()}}, out);
        EXPECT_TRUE(WaitFor([&] { return link.FindWindow(kLjWindowClass) != 0; }))
            << "the stand-in did not come up";
        return sim;
    }

    // One fader move through the same road as a message from the surface.
    void Move(int i) { HandleMidiEvent(*core, kFaderStatus, kFaderData1, i % 128); }

    TempFolder dir;
    SocketWindowMessages link{{dir.path() + "/tessaro-link"}};
    std::unique_ptr<Core> core = std::make_unique<Core>();
    RecordingMessages messages;
    RecordingMidiOut midi;
    LjLink lj{*core, link};
    NullReceiver receiver;
};

// The DMX level of move i (a position of 127 is sent as 255).
int Level(int i) {
    return 2 * (i % 128) == 254 ? 255 : 2 * (i % 128);
}

bool IsDmxRecord(const std::string& line) {
    return line.starts_with("copydata 268 1088 ");
}

// The level byte of a channel in a "copydata 268 1088 <hex>" line.
int LevelIn(const std::string& line, int channel) {
    const std::size_t hex = std::string("copydata 268 1088 ").size();
    const std::size_t at = hex + 2 * (kDmxLevelsOffset + channel - 1);
    return std::stoi(line.substr(at, 2), nullptr, 16);
}

TEST_F(LjFaults, KilledInTheMiddleOfAFaderStreamCostsNoWaitAndIsFoundAgain) {
    const std::string out1 = dir.path() + "/sim1.out";
    auto sim = StartStandIn(out1);
    lj.LookUpTick();
    ASSERT_EQ(core->status.lbl_lj_status, "Online");

    for (int i = 0; i < kMoves; ++i) {
        if (i == kMoves / 3) sim->Kill();  // no clean-up: its socket and class link stay
        Move(i);
    }
    // Every move was handled, none waited for an answer that could not come.
    const int last = (kMoves - 1) % 128;
    EXPECT_EQ(core->show.fader(1, 1).position, last);
    EXPECT_EQ(core->state.dmx_levels[kPatchedChannel - 1], Level(last));
    EXPECT_EQ(link.TimeoutCount(), 0);
    EXPECT_TRUE(messages.errors.empty());

    // The stand-in had the moves before its end, in order (a move may bring more than one
    // record: the fader editor's slider follows the selected fader and sends one too).
    LineReader before(out1);
    std::vector<int> levels;
    while (auto line = before.Next(std::chrono::milliseconds(200))) {
        if (!IsDmxRecord(*line)) continue;
        const int level = LevelIn(*line, kPatchedChannel);
        if (levels.empty() || levels.back() != level) levels.push_back(level);
    }
    ASSERT_GT(levels.size(), 1u);
    EXPECT_LE(levels.size(), static_cast<std::size_t>(kMoves / 3 + 1));
    for (std::size_t k = 0; k < levels.size(); ++k)
        EXPECT_EQ(levels[k], Level(static_cast<int>(k)));

    lj.LookUpTick();
    EXPECT_EQ(core->status.lbl_lj_status, "Offline");
    EXPECT_EQ(core->state.lj_window, 0u);

    const std::string out2 = dir.path() + "/sim2.out";
    auto again = StartStandIn(out2);
    lj.LookUpTick();
    EXPECT_EQ(core->status.lbl_lj_status, "Online");
    EXPECT_NE(core->state.lj_window, 0u);
    HandleMidiEvent(*core, kFaderStatus, kFaderData1, 100);
    LineReader after(out2);
    auto tick = after.NextMatching(IsDmxRecord);  // from the look-up
    ASSERT_TRUE(tick);
    auto move = after.NextMatching(IsDmxRecord);
    ASSERT_TRUE(move) << "the move after the restart did not arrive";
    EXPECT_EQ(LevelIn(*move, kPatchedChannel), 200);
    EXPECT_EQ(link.TimeoutCount(), 0);
}

TEST_F(LjFaults, AfterLjWasKilledARestartedTessaroNeverTakesItsOwnWindowForLj) {
    auto sim = StartStandIn(dir.path() + "/sim1.out");
    sim->Kill();  // its socket and class link stay behind

    // Tessaro starts again: its windows may take over the dead window's number.
    SocketWindowMessages restarted{{dir.path() + "/tessaro-link"}};
    NullReceiver lists_receiver, main_receiver;
    Core core2;
    core2.messages = &messages;
    LjLink lj2{core2, restarted};
    lj2.SetCommandListWindow(restarted.CreateLocalWindow("Tfrm_ljcmd", &lists_receiver));
    lj2.SetMainWindow(restarted.CreateLocalWindow("TForm1", &main_receiver));
    lj2.LookUpTick();
    EXPECT_EQ(core2.status.lbl_lj_status, "Offline");
    EXPECT_EQ(core2.state.lj_window, 0u);

    const std::string out = dir.path() + "/sim2.out";
    auto again = StartStandIn(out);
    lj2.LookUpTick();
    EXPECT_EQ(core2.status.lbl_lj_status, "Online");
    lj2.SendCue(12);
    LineReader lines(out);
    EXPECT_TRUE(lines.NextMatching([](const std::string& l) { return l == "message 2026 12 1"; }))
        << "the press did not reach the restarted LJ";
}

TEST_F(LjFaults, AStandInThatStopsAnsweringCostsOneTimeOutForTheWholeStream) {
    const std::string out = dir.path() + "/sim.out";
    auto sim = StartStandIn(out, {"--hang-after", "10"});
    lj.LookUpTick();
    ASSERT_EQ(core->status.lbl_lj_status, "Online");
    const WindowHandle window = core->state.lj_window;

    for (int i = 0; i < kMoves; ++i) {
        Move(i);
        if (i % 100 == 0) lj.SendCue(i);
        if (i % 500 == 0) lj.LookUpTick();  // still found: the window exists
    }
    EXPECT_EQ(core->show.fader(1, 1).position, (kMoves - 1) % 128);
    EXPECT_EQ(core->status.lbl_lj_cmd, "Cue : 1400");
    EXPECT_EQ(core->status.lbl_lj_status, "No answer");
    EXPECT_TRUE(link.IsLost(window));
    EXPECT_EQ(link.TimeoutCount(), 1);  // the one it hung on; the rest were not waited for

    sim->Signal(SIGUSR1);  // answering again
    ASSERT_TRUE(WaitFor([&] {
        link.FindWindow(kLjWindowClass);
        return !link.IsLost(window);
    }));
    lj.LookUpTick();
    EXPECT_EQ(core->status.lbl_lj_status, "Online");
    lj.SendCue(9999);
    LineReader lines(out);
    EXPECT_TRUE(
        lines.NextMatching([](const std::string& l) { return l == "message 2026 9999 1"; }));
    EXPECT_EQ(link.TimeoutCount(), 1);
}

}  // namespace
}  // namespace tessaro::testing
