// A slow or hung LJ under a running show: presses and fader moves are handled at once on
// the user-interface thread while the sending thread waits on LJ; a command that LJ could
// not take within a second of its press is dropped, counted and listed, and never fired
// later; waiting DMX-in records merge into the newest.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dispatch/midiunit.h"
#include "dispatch/sendto_lj.h"
#include "model/core.h"
#include "platform/link/socket_window_messages.h"
#include "platform/uipost/test_ui_thread.h"
#include "tests/support/child_process.h"
#include "tests/support/core_fixture.h"
#include "tests/support/recording_doubles.h"

namespace tessaro::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using platform::link::SocketWindowMessages;

struct NullReceiver : platform::WindowReceiver {
    std::int32_t OnCopyData(WindowHandle, const platform::CopyData&) override { return 0; }
};

constexpr int kButtonStatus = 144;
constexpr int kButtonData1 = 60;
constexpr int kFaderStatus = 176;
constexpr int kFaderData1 = 81;
constexpr int kPatchedChannel = 5;
// The sending thread's limit, and what the stand-in's output file adds before the test
// reads a line (it looks every 10 ms).
constexpr auto kFiredWithin = LjSender::kCommandLimit + 250ms;
// Far below one answer of the stand-in: a press that waited on LJ shows.
constexpr auto kPromptHandler = 100ms;

// Every line the stand-in prints, with the moment this test read it.
class StandInLog {
  public:
    explicit StandInLog(const std::string& path)
        : thread_([this, path] {
              LineReader reader(path);
              while (!stop_) {
                  auto line = reader.Next(50ms);
                  if (!line) continue;
                  std::lock_guard lock(mutex_);
                  lines_.push_back({*line, Clock::now()});
              }
          }) {}
    ~StandInLog() {
        stop_ = true;
        thread_.join();
    }
    struct Line {
        std::string text;
        Clock::time_point read;
    };
    std::vector<Line> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // The cue numbers LJ fired, in the order it fired them, with when they were read.
    std::vector<std::pair<int, Clock::time_point>> Cues() const {
        std::vector<std::pair<int, Clock::time_point>> cues;
        for (const Line& line : Lines()) {
            if (!line.text.starts_with("message 2026 ")) continue;
            cues.emplace_back(std::stoi(line.text.substr(13)), line.read);
        }
        return cues;
    }

  private:
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    std::thread thread_;
};

class LjSlow : public ::testing::Test {
  protected:
    LjSlow() {
        core->messages = &messages;
        core->midi_out = &midi;
        core->lj = &lj;
        core->state.midi_connected = true;
        core->state.midi_input_created = true;
        lj.SetMainWindow(link.CreateLocalWindow("TForm1", &receiver));
        core->device.buttons.count = 2;
        core->device.button(1) = {kButtonStatus, kButtonData1, {}};
        core->device.faders.count = 2;
        core->device.fader(1) = {kFaderStatus, kFaderData1, {}};
        core->show.fader(1, 1).dmxpatch = kPatchedChannel;
        lj.SendOnThread(sending, ui);
    }

    void StartStandIn(std::vector<std::string> args) {
        args.insert(args.begin(), TESSARO_LJSIM_PATH);
        sim = std::make_unique<ChildProcess>(
            args, ChildProcess::Env{{"XDG_RUNTIME_DIR", dir.path()}}, out);
        log = std::make_unique<StandInLog>(out);
        ASSERT_TRUE(WaitFor([&] { return link.FindWindow(kLjWindowClass) != 0; }))
            << "the stand-in did not come up";
        lj.LookUpTick();
        ASSERT_TRUE(Serve([&] { return core->status.lbl_lj_status != kLjOffline; }));
    }

    // Runs the user-interface thread's side (reports, the link's own windows) until `done`.
    bool Serve(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
        return ui.RunUntil(
            [&] {
                link.ProcessPending();
                Harvest();
                return done();
            },
            limit);
    }

    // The monitor keeps its last lines only: take in those appended since the last look.
    void Harvest() {
        const History& history = core->status.input_history;
        const auto fresh = static_cast<std::size_t>(history.appended() - seen_);
        ASSERT_LE(fresh, history.size()) << "monitor lines went by unseen";
        for (std::size_t i = history.size() - fresh; i < history.size(); ++i) {
            const std::string& line = history.lines()[i];
            if (line.find("LJ") != std::string::npos && line.find("Cue : ") != std::string::npos) {
                not_delivered.push_back(line);
            }
        }
        seen_ = history.appended();
    }

    // One press of button 1 firing cue n, through the same road as a message from the
    // surface; how long the user-interface thread was held.
    Clock::duration Press(int n) {
        core->show.button(1, 1).press_action =
            Action("lj", "execcmd", "cue", "", std::to_string(n));
        const auto start = Clock::now();
        HandleMidiEvent(*core, kButtonStatus, kButtonData1, 127);
        const auto held = Clock::now() - start;
        pressed[n] = start;
        Harvest();
        return held;
    }

    std::vector<std::string> NotDelivered() const { return not_delivered; }

    TempFolder dir;
    std::string out = dir.path() + "/sim.out";
    SocketWindowMessages link{{dir.path() + "/tessaro-link"}};
    SocketWindowMessages sending{{dir.path() + "/tessaro-link"}};
    platform::TestUiThread ui;
    std::unique_ptr<Core> core = std::make_unique<Core>();
    RecordingMessages messages;
    RecordingMidiOut midi;
    NullReceiver receiver;
    std::unique_ptr<ChildProcess> sim;
    std::unique_ptr<StandInLog> log;
    std::map<int, Clock::time_point> pressed;
    std::vector<std::string> not_delivered;  // the monitor's lines of commands LJ did not get
    std::uint64_t seen_ = 0;
    LjLink lj{*core, link};  // last: its sending thread ends first
};

TEST_F(LjSlow, PressesAt20PerSecondToAnLjAnsweringAfter200msAreNeverFiredLate) {
    StartStandIn({"--answer-delay", "200"});
    constexpr int kPresses = 40;
    Clock::duration longest{};
    auto next = Clock::now();
    for (int n = 1; n <= kPresses; ++n) {
        longest = std::max(longest, Press(n));
        // The window's look-up timer goes on firing meanwhile.
        if (n % 10 == 0) lj.LookUpTick();
        next += 50ms;
        Serve([] { return false; }, std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::max(next - Clock::now(), Clock::duration{})));
    }
    // Every press lit its light at once: none waited for LJ.
    EXPECT_LT(longest, kPromptHandler);
    EXPECT_EQ(midi.sent.size(), static_cast<std::size_t>(kPresses));

    // Each command is fired or dropped within the limit; wait until all are accounted for.
    ASSERT_TRUE(Serve([&] { return log->Cues().size() + NotDelivered().size() >= kPresses; }));
    const auto cues = log->Cues();
    ASSERT_FALSE(cues.empty());
    int previous = 0;
    for (const auto& [n, read] : cues) {
        EXPECT_GT(n, previous) << "LJ fired cue " << n << " out of order";
        previous = n;
        EXPECT_LE(read - pressed.at(n), kFiredWithin) << "cue " << n << " was fired late";
    }
    // LJ takes five a second: the rest were dropped, counted, shown and listed.
    const int dropped = kPresses - static_cast<int>(cues.size());
    EXPECT_GT(dropped, 0);
    EXPECT_EQ(static_cast<int>(NotDelivered().size()), dropped);
    EXPECT_EQ(core->status.lbl_lj_status, LjStatusText(kLjSlow, dropped));
}

TEST_F(LjSlow, AHungLjDropsCountsAndListsCommandsAndNeverFiresThemLater) {
    StartStandIn({"--hang-after", "1"});  // the first look-up's DMX-in record, then hung
    ASSERT_TRUE(Serve([&] { return !log->Lines().empty(); }));
    Clock::duration longest{};
    for (int n = 1; n <= 5; ++n) {
        longest = std::max(longest, Press(n));
        Serve([] { return false; }, 50ms);
    }
    EXPECT_LT(longest, kPromptHandler);
    ASSERT_TRUE(Serve([&] { return NotDelivered().size() >= 5; }));
    EXPECT_EQ(core->status.lbl_lj_status, LjStatusText(kLjNoAnswer, 5));
    for (int n = 1; n <= 5; ++n) {
        const std::string cue = "Cue : " + std::to_string(n);
        EXPECT_EQ(std::count_if(not_delivered.begin(), not_delivered.end(),
                                [&](const std::string& line) { return line.ends_with(cue); }),
                  1)
            << cue;
    }

    // LJ answers again: the one it hung on is its own late work; the dropped ones never come.
    sim->Signal(SIGUSR1);
    ASSERT_TRUE(Serve([&] {
        lj.LookUpTick();
        return core->status.lbl_lj_status == LjStatusText(kLjOnline, 5);
    }));
    Press(6);
    ASSERT_TRUE(Serve([&] { return !log->Cues().empty() && log->Cues().back().first == 6; }));
    for (const auto& [n, read] : log->Cues()) EXPECT_TRUE(n == 1 || n == 6) << "cue " << n;
}

TEST_F(LjSlow, FaderMovesWhileLjIsBusyMergeIntoTheNewestDmxRecord) {
    StartStandIn({"--answer-delay", "200"});
    ASSERT_TRUE(Serve([&] { return !log->Lines().empty(); }));
    const std::size_t before = log->Lines().size();
    Clock::duration longest{};
    for (int v = 1; v <= 100; ++v) {
        const auto start = Clock::now();
        HandleMidiEvent(*core, kFaderStatus, kFaderData1, v);
        longest = std::max(longest, Clock::now() - start);
        Harvest();
    }
    EXPECT_LT(longest, kPromptHandler);
    // The record in flight, then one with the newest levels.
    const int last_level = 200;
    auto last_record_level = [&] {
        const auto lines = log->Lines();
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            if (!it->text.starts_with("copydata 268 1088 ")) continue;
            const std::size_t at = 18 + 2 * (kDmxLevelsOffset + kPatchedChannel - 1);
            return std::stoi(it->text.substr(at, 2), nullptr, 16);
        }
        return -1;
    };
    ASSERT_TRUE(Serve([&] { return last_record_level() == last_level; }));
    Serve([] { return false; }, 500ms);  // nothing further is on its way
    EXPECT_LE(log->Lines().size() - before, 2u);
}

}  // namespace
}  // namespace tessaro::testing
