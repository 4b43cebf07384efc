// The user-interface thread against a slow LJ: presses at 20 a second (each fires a cue and
// lights its button) and fader moves, with the look-up tick every 500 ms, through LjLink
// and its sending thread to tessaro-ljsim answering each message at once (the baseline,
// measured in the same run), after 200 ms, after 1 s, and hung 0.9 s of every second.
//
//  - MIDI event -> handler: from the moment an event is queued for the user-interface
//    thread (by a thread standing in for the MIDI system) to the moment its handler starts.
//  - press -> light: from that same moment to the light's message leaving for the surface.
//
// Goal: with the slow and the hanging LJ, the 99th percentile of both is within 1.5x of the
// quick LJ's. Usage: lj_slow_bench [seconds per round] [rounds]   (default 5, 5)

#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dispatch/midiunit.h"
#include "dispatch/sendto_lj.h"
#include "model/core.h"
#include "platform/link/socket_window_messages.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kButtonStatus = 144, kButtonData1 = 60;
constexpr int kFaderStatus = 176, kFaderData1 = 81;

// The light's message leaves here: the moment is noted.
struct LightOut : tessaro::ShortMessageOutput {
    void SendShort(std::uint8_t status, std::uint8_t, std::uint8_t) override {
        if (status == kButtonStatus) lit = Clock::now();
    }
    Clock::time_point lit{};
};

// Posts to the user-interface thread of this benchmark, and wake-ups, run by its loop.
class BenchUi : public tessaro::platform::UiThread {
  public:
    std::unique_ptr<tessaro::platform::PostTarget> CreateTarget(Handler) override {
        return nullptr;  // not used by the link
    }
    std::unique_ptr<tessaro::platform::WakeTarget> CreateWake(
        std::function<void()> handler) override {
        struct Wake : tessaro::platform::WakeTarget {
            BenchUi* ui;
            std::function<void()> handler;
            void Raise() noexcept override {
                std::lock_guard lock(ui->mutex);
                ui->raised.push_back(&handler);
                ui->changed.notify_one();
            }
        };
        auto wake = std::make_unique<Wake>();
        wake->ui = this;
        wake->handler = std::move(handler);
        return wake;
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::function<void()>*> raised;
    std::deque<std::pair<Clock::time_point, std::uint8_t>> events;  // queued, data 2
};

struct NullReceiver : tessaro::platform::WindowReceiver {
    std::int32_t OnCopyData(tessaro::WindowHandle, const tessaro::platform::CopyData&) override {
        return 0;
    }
};

pid_t StartStandIn(const std::string& dir, const std::vector<std::string>& args) {
    std::fflush(stdout);  // the child must not print this program's buffered lines again
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
        std::vector<char*> argv{const_cast<char*>(TESSARO_LJSIM_PATH)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(TESSARO_LJSIM_PATH, argv.data());
        _exit(127);
    }
    return pid;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

struct Result {
    double handler_p99_ms, light_p99_ms, handler_max_ms, light_max_ms;
    int not_delivered;
};

Result RunCase(const std::vector<std::string>& sim_args, std::chrono::seconds length) {
    using namespace tessaro;
    const std::string dir = "/tmp/tessaro-lj-slow-bench-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    const std::string link_dir = dir + "/tessaro-link";
    const pid_t sim = StartStandIn(dir, sim_args);

    platform::link::SocketWindowMessages link{{link_dir}};
    platform::link::SocketWindowMessages sending{{link_dir}};
    for (int i = 0; i < 500 && link.FindWindow(kLjWindowClass) == 0; ++i) {
        std::this_thread::sleep_for(10ms);
    }
    BenchUi ui;
    auto core = std::make_unique<Core>();
    LightOut light;
    NullReceiver receiver;
    core->midi_out = &light;
    core->state.midi_connected = true;
    core->state.midi_input_created = true;
    core->device.buttons.count = 2;
    core->device.button(1) = {kButtonStatus, kButtonData1, {}};
    core->device.faders.count = 2;
    core->device.fader(1) = {kFaderStatus, kFaderData1, {}};
    core->show.fader(1, 1).dmxpatch = 1;
    TActionRec& cue = core->show.button(1, 1).press_action;
    cue.kind.assign("lj");
    cue.command.assign("execcmd");
    cue.object.assign("cue");
    cue.number.assign("12");
    LjLink lj{*core, link};
    core->lj = &lj;
    lj.SetMainWindow(link.CreateLocalWindow("TForm1", &receiver));
    lj.SendOnThread(sending, ui);

    // The MIDI system's stand-in: a press and a fader move every 50 ms.
    bool stop = false;
    std::thread surface([&] {
        auto next = Clock::now();
        for (int i = 0;; ++i) {
            next += 50ms;
            std::this_thread::sleep_until(next);
            std::lock_guard lock(ui.mutex);
            if (stop) return;
            ui.events.emplace_back(Clock::now(),
                                   static_cast<std::uint8_t>(i % 2 == 0 ? 127 : i % 128));
            ui.changed.notify_one();
        }
    });

    std::vector<double> handler_ms, light_ms;
    const auto end = Clock::now() + length;
    auto next_tick = Clock::now();
    lj.LookUpTick();
    while (Clock::now() < end) {
        std::vector<std::function<void()>*> raised;
        std::pair<Clock::time_point, std::uint8_t> event{};
        bool have_event = false;
        {
            std::unique_lock lock(ui.mutex);
            ui.changed.wait_until(lock, std::min(next_tick, end),
                                  [&] { return !ui.events.empty() || !ui.raised.empty(); });
            raised.swap(ui.raised);
            if (!ui.events.empty()) {
                event = ui.events.front();
                ui.events.pop_front();
                have_event = true;
            }
        }
        for (auto* handler : raised) (*handler)();
        link.ProcessPending();
        if (Clock::now() >= next_tick) {
            lj.LookUpTick();
            next_tick += 500ms;
        }
        if (!have_event) continue;
        const auto started = Clock::now();
        handler_ms.push_back(
            std::chrono::duration<double, std::milli>(started - event.first).count());
        if (event.second == 127) {
            HandleMidiEvent(*core, kButtonStatus, kButtonData1, 127);
            light_ms.push_back(
                std::chrono::duration<double, std::milli>(light.lit - event.first).count());
        } else {
            HandleMidiEvent(*core, kFaderStatus, kFaderData1, event.second);
        }
    }
    {
        std::lock_guard lock(ui.mutex);
        stop = true;
    }
    surface.join();
    lj.FinishSending();
    for (auto* handler : ui.raised) (*handler)();  // the last report
    const std::string status = core->status.lbl_lj_status;
    const std::size_t comma = status.find(", ");
    const int not_delivered =
        comma == std::string::npos ? 0 : std::atoi(status.c_str() + comma + 2);
    kill(sim, SIGTERM);
    waitpid(sim, nullptr, 0);
    std::filesystem::remove_all(dir);
    return {Percentile(handler_ms, 0.99), Percentile(light_ms, 0.99), Percentile(handler_ms, 1.0),
            Percentile(light_ms, 1.0), not_delivered};
}

}  // namespace

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int main(int argc, char** argv) {
    const std::chrono::seconds length(argc > 1 ? std::max(1, std::atoi(argv[1])) : 5);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases{
        {"answering at once", {}},
        {"answering after 200 ms", {"--answer-delay", "200"}},
        {"answering after 1 s", {"--answer-delay", "1000"}},
        {"hung 0.9 s of every second", {"--hang-every", "1000", "--hang-for", "900"}}};
    // The machine is shared: the cases take turns, round after round, and each case's
    // median round counts.
    std::vector<std::vector<double>> handler(cases.size()), light(cases.size());
    std::vector<int> not_delivered(cases.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t c = 0; c < cases.size(); ++c) {
            const Result r = RunCase(cases[c].second, length);
            handler[c].push_back(r.handler_p99_ms);
            light[c].push_back(r.light_p99_ms);
            not_delivered[c] += r.not_delivered;
        }
    }
    const double quick_handler = Median(handler[0]), quick_light = Median(light[0]);
    std::printf(
        "LJ %s: event->handler p99 %.3f ms, press->light p99 %.3f ms (median of %d rounds)\n",
        cases[0].first, quick_handler, quick_light, rounds);
    bool ok = true;
    for (std::size_t c = 1; c < cases.size(); ++c) {
        // A floor of 0.05 ms keeps a quick case at the timer's resolution from making a
        // meaningless ratio.
        const double handler_ratio = Median(handler[c]) / std::max(quick_handler, 0.05);
        const double light_ratio = Median(light[c]) / std::max(quick_light, 0.05);
        std::printf(
            "LJ %s: event->handler p99 %.3f ms (ratio %.2f), press->light p99 %.3f ms "
            "(ratio %.2f), commands not delivered %d\n",
            cases[c].first, Median(handler[c]), handler_ratio, Median(light[c]), light_ratio,
            not_delivered[c]);
        ok = ok && handler_ratio <= 1.5 && light_ratio <= 1.5;
    }
    std::printf("goal (within 1.5x of the quick LJ): %s\n", ok ? "met" : "NOT met");
    return 0;
}
