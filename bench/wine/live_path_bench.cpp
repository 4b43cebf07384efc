// The Windows program's live path under Wine, as the operator runs it: a control surface
// (the loop MIDI driver's far end, here) sends presses and fader moves to tessaro.exe,
// which sends LJ's commands and the DMX-in records to the Win32 LJ stand-in and the lights
// back to the surface.
//
// Baseline, measured in the same run through the same driver: a bare winmm program
// (wine_bare_echo) that makes one SendMessage to the stand-in for each message and sends
// the message straight back. Each program has a far end of its own; the rounds alternate.
//
// Prints press-to-light latency (p50, p99) beside the baseline's and as a ratio (goal: p99
// within 1.5 x), and the highest fader-move rate at which each program lost nothing (goal:
// what the bare program carries). The fader traffic has a press among every 100 moves.
//   bare program: every message reached LJ as its own SendMessage;
//   tessaro.exe: every press reached LJ as its cue, and LJ ended with every fader's last
//   level. Faders are levels, not events: a DMX-in record that waits for LJ takes the
//   newest levels, so LJ sees fewer records than moves when moves come faster than it
//   takes records, and that is no loss. The records LJ took are printed beside.
//
// Usage (from tools/wine/bench-live.sh, which makes the prefix and installs the driver):
//   wine_live_bench.exe
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/settings_file.h"
#include "device/device_file.h"
#include "model/show.h"
#include "platform/files/native_path.h"
#include "platform/files/safe_file.h"
#include "tests/win32/ljsim_win_process.h"
#include "tests/win32/loop_midi_far_end.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tessaro::testing::LjSimWinProcess;
using tessaro::testing::LoopMidiFarEnd;
using Bytes = std::vector<std::uint8_t>;

double NowUs() {
    static const double per_us = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart) / 1e6;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / per_us;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// A program started with this process's environment (the far end's port in it), ended by
// its handle.
class Child {
  public:
    Child(const std::wstring& exe, const std::wstring& folder) {
        std::wstring command = L"\"" + exe + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            folder.empty() ? nullptr : folder.c_str(), &startup, &process_))
            process_ = {};
    }
    ~Child() {
        if (process_.hProcess == nullptr) return;
        TerminateProcess(process_.hProcess, 0);
        WaitForSingleObject(process_.hProcess, 10000);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    bool started() const { return process_.hProcess != nullptr; }
    bool Running() const {
        return started() && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
    }

  private:
    PROCESS_INFORMATION process_{};
};

// Reads the stand-in's lines: counts the cues (the bare program's commands and Tessaro's
// presses) and the DMX-in records, and keeps the levels of the last record.
class StandInCounter {
  public:
    explicit StandInCounter(LjSimWinProcess& sim) : sim_(sim), thread_([this] { Run(); }) {}
    ~StandInCounter() {
        stop_ = true;
        thread_.join();
    }
    std::size_t Cues() const { return cues_.load(); }
    std::size_t Records() const { return records_.load(); }
    // The last record's level of DMX channel 1..512, -1 before any record.
    int Level(int channel) const {
        std::lock_guard lock(mutex_);
        const std::size_t at = 2 * (kLevelsOffset + static_cast<std::size_t>(channel - 1));
        if (last_record_.size() < at + 2) return -1;
        return std::stoi(last_record_.substr(at, 2), nullptr, 16);
    }

  private:
    static constexpr std::size_t kLevelsOffset = 576;  // in the DMX-in record
    // Only the line is kept: the levels are read when asked, so the reader (which shares the
    // cores with the programs measured) does no more per record than before.
    void Run() {
        while (!stop_) {
            auto line = sim_.NextLine(100ms);
            if (!line) continue;
            if (line->starts_with("message 2026 ")) {
                cues_.fetch_add(1);
            } else if (line->starts_with("copydata 268 ")) {
                // "copydata 268 <size> <bytes in hex>"
                const auto hex = line->find(' ', sizeof "copydata 268 " - 1);
                if (hex == std::string::npos) continue;
                {
                    std::lock_guard lock(mutex_);
                    last_record_ = line->substr(hex + 1);
                }
                records_.fetch_add(1);
            }
        }
    }
    LjSimWinProcess& sim_;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> cues_{0}, records_{0};
    mutable std::mutex mutex_;
    std::string last_record_;  // the last DMX-in record, in hex
    std::thread thread_;
};

// Button b (1..8): status 176, data 1 72 + b, a cue to LJ, its light lit. Fader f (2..9):
// status 176, data 1 80 + f, patched to channel f; fader 1 is never moved.
void WriteShowAndDevice(const std::string& show_path, const std::string& device_path) {
    tessaro::TDeviceDef device{};
    device.buttons.count = 9;
    device.faders.count = 10;
    device.fader(1) = {176, 100, {}};
    auto show = std::make_unique<tessaro::Show>();
    for (int b = 1; b <= 8; ++b) {
        device.button(b) = {176, static_cast<std::uint8_t>(72 + b), {}};
        tessaro::TButtonRec& button = show->button(1, b);
        button.glow = 1;
        button.press_action.kind.assign("lj");
        button.press_action.command.assign("execcmd");
        button.press_action.object.assign("cue");
        button.press_action.number.assign(std::to_string(100 + b));
    }
    for (int f = 2; f <= 9; ++f) {
        device.fader(f) = {176, static_cast<std::uint8_t>(80 + f), {}};
        show->fader(1, f).dmxpatch = f;
    }
    tessaro::SaveDeviceFile(device, device_path);
    tessaro::platform::WriteFileReplacing(show_path, show->bytes());
}

Bytes Press(std::size_t i) {
    return {176, 73, static_cast<std::uint8_t>(i % 2 == 0 ? 127 : 0)};  // press, release
}

// The k-th fader move: the next of faders 2..9 one step on, so every move changes a level.
int MovedFader(std::size_t k) {
    return 2 + static_cast<int>(k % 8);
}
std::uint8_t MovedValue(std::size_t k) {
    return static_cast<std::uint8_t>((k / 8 + 1) % 128);
}
Bytes FaderMove(std::size_t k) {
    return {176, static_cast<std::uint8_t>(80 + MovedFader(k)), MovedValue(k)};
}
constexpr std::size_t kMovesPerPress = 100;

struct Latency {
    double p50 = 0, p99 = 0, max = 0;
    std::size_t answered = 0;
};

// One press at a time, `per_second` apart; the time until its light is back.
Latency Measure(LoopMidiFarEnd& surface, std::size_t count, double per_second) {
    surface.ClearReceived();
    std::vector<double> us;
    const double start = NowUs();
    for (std::size_t i = 0; i < count; ++i) {
        while (NowUs() < start + static_cast<double>(i) * 1e6 / per_second) Sleep(0);
        const double sent = NowUs();
        if (!surface.Play(Press(i), 2s) || !surface.WaitReceived(3 * (i + 1), 2s)) break;
        us.push_back(NowUs() - sent);
    }
    Latency result;
    result.answered = us.size();
    if (us.empty()) return result;
    std::sort(us.begin(), us.end());
    result.p50 = us[us.size() / 2];
    result.p99 = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    result.max = us.back();
    return result;
}

// What a phase of fader traffic sent.
struct Phase {
    std::size_t moves = 0, presses = 0;  // a press is two messages: press and release
    std::size_t messages() const { return moves + 2 * presses; }
};

// Sends `moves` fader moves from move `first` at `per_second`, a press (and its release)
// after every kMovesPerPress moves, in the batches each millisecond is due.
Phase Send(LoopMidiFarEnd& surface, std::size_t& first, std::size_t moves, double per_second) {
    Phase phase;
    const double start = NowUs();
    while (phase.moves < moves) {
        const auto due =
            std::min(moves, static_cast<std::size_t>((NowUs() - start) * per_second / 1e6) + 1);
        Bytes batch;
        for (; phase.moves < due; ++phase.moves) {
            const Bytes move = FaderMove(first + phase.moves);
            batch.insert(batch.end(), move.begin(), move.end());
            if ((phase.moves + 1) % kMovesPerPress == 0) {
                for (const Bytes& message : {Press(0), Press(1)})
                    batch.insert(batch.end(), message.begin(), message.end());
                ++phase.presses;
            }
        }
        if (!batch.empty() && !surface.Play(batch, 2s)) break;
        Sleep(1);
    }
    first += phase.moves;
    return phase;
}

// Waits until `arrived()` reaches `count`, or nothing more arrived for two seconds.
std::size_t WaitArrived(const std::function<std::size_t()>& arrived, std::size_t before,
                        std::size_t count) {
    std::size_t seen = arrived();
    auto quiet_since = std::chrono::steady_clock::now();
    while (seen - before < count && std::chrono::steady_clock::now() - quiet_since < 2s) {
        std::this_thread::sleep_for(10ms);
        if (arrived() != seen) {
            seen = arrived();
            quiet_since = std::chrono::steady_clock::now();
        }
    }
    return std::min(count, seen - before);
}

// A fader-traffic phase at one rate: what was lost, as the program at hand counts it.
using RatePhase = std::function<std::size_t(std::size_t& first, std::size_t moves, double rate)>;

// The highest of the rates at which this and every lower rate lost nothing.
double HighestRate(const char* who, const RatePhase& phase) {
    std::size_t first = 0;
    double highest = 0;
    for (double rate : {500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0}) {
        const auto moves = static_cast<std::size_t>(rate * 2);
        const std::size_t lost = phase(first, moves, rate);
        std::printf("  %-8s %6.0f moves/s for 2 s: %zu lost\n", who, rate, lost);
        std::fflush(stdout);
        if (lost > 0) break;
        highest = rate;
    }
    return highest;
}

// The bare program: every message is one SendMessage, all must reach LJ.
std::size_t BarePhase(LoopMidiFarEnd& surface, StandInCounter& lj, std::size_t& first,
                      std::size_t moves, double rate) {
    const std::size_t before = lj.Cues();
    const Phase sent = Send(surface, first, moves, rate);
    return sent.messages() - WaitArrived([&] { return lj.Cues(); }, before, sent.messages());
}

// tessaro.exe: every press reaches LJ as its cue, and LJ's last record holds every fader's
// last level (twice its MIDI value).
std::size_t TessaroPhase(LoopMidiFarEnd& surface, StandInCounter& lj, std::size_t& first,
                         std::size_t moves, double rate) {
    const std::size_t cues_before = lj.Cues(), records_before = lj.Records();
    const Phase sent = Send(surface, first, moves, rate);
    const std::size_t presses_lost =
        sent.presses - WaitArrived([&] { return lj.Cues(); }, cues_before, sent.presses);
    auto levels_wrong = [&] {
        std::size_t wrong = 0;
        for (std::size_t k = first - std::min<std::size_t>(8, sent.moves); k < first; ++k)
            wrong += lj.Level(MovedFader(k)) != 2 * MovedValue(k);
        return wrong;
    };
    WaitFor([&] { return levels_wrong() == 0; }, 2s);
    const std::size_t wrong = levels_wrong();
    std::printf(
        "           %zu moves, %zu presses: %zu presses lost, %zu faders not at their "
        "last level at LJ, %zu DMX-in records taken by LJ\n",
        sent.moves, sent.presses, presses_lost, wrong, lj.Records() - records_before);
    return presses_lost + wrong;
}

}  // namespace

int main() {
    const fs::path dir =
        fs::temp_directory_path() / ("tessaro-bench-" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(dir);
    int status = 1;
    do {
        LjSimWinProcess sim({});
        if (!sim.started() ||
            !WaitFor([] { return FindWindowA("TLJMainForm", nullptr) != nullptr; }, 30s)) {
            std::fprintf(stderr, "the LJ stand-in did not start\n");
            break;
        }
        StandInCounter lj(sim);

        // Each program gets the far end whose port is in the environment when it starts.
        LoopMidiFarEnd bare_surface("Bench surface");
        Child bare(
            tessaro::platform::PathFromUtf8(tessaro::testing::WindowsPath(TESSARO_BARE_ECHO_PATH))
                .wstring(),
            L"");
        if (!WaitFor(
                [&] {
                    return bare_surface.InputConnections() > 0 &&
                           bare_surface.OutputConnections() > 0;
                },
                30s)) {
            std::fprintf(stderr, "the bare program did not open the loop's ports\n");
            break;
        }

        const std::string tessaro_exe = TESSARO_PATH;
        std::unique_ptr<LoopMidiFarEnd> program_surface;
        std::unique_ptr<Child> program;
        if (tessaro_exe.empty()) {
            std::printf(
                "tessaro.exe is not built (a cross-build without Qt): the bare program only\n");
        } else {
            program_surface = std::make_unique<LoopMidiFarEnd>("Bench surface");
            const fs::path folder = dir / "program";
            fs::create_directories(folder);
            fs::copy_file(
                tessaro::platform::PathFromUtf8(tessaro::testing::WindowsPath(tessaro_exe)),
                folder / "tessaro.exe");
            const std::string show = tessaro::platform::Utf8FromPath(dir / "bench.tss");
            const std::string device = tessaro::platform::Utf8FromPath(dir / "bench.tsd");
            WriteShowAndDevice(show, device);
            tessaro::Settings settings;
            settings.device = "Bench surface";
            settings.load_last_tessarofile = true;
            settings.last_tessarofile = show;
            settings.load_last_device = true;
            settings.last_device = device;
            settings.autosave = false;
            settings.reset_device = false;
            settings.view_showstatus = true;
            tessaro::SettingsFile(tessaro::platform::Utf8FromPath(folder)).Save(settings);
            program = std::make_unique<Child>((folder / "tessaro.exe").wstring(), folder.wstring());
            if (!WaitFor(
                    [&] {
                        return program_surface->InputConnections() > 0 &&
                               program_surface->OutputConnections() > 0;
                    },
                    60s)) {
                std::fprintf(stderr, "tessaro.exe did not open the loop's ports\n");
                break;
            }
            // Ready when a press comes back as a light and reached LJ as a cue (the files
            // load a second after start, LJ is looked up every 500 ms).
            bool ready = false;
            for (int attempt = 0; attempt < 30 && !ready; ++attempt) {
                const std::size_t cues = lj.Cues();
                ready = Measure(*program_surface, 2, 100).answered == 2 &&
                        WaitFor([&] { return lj.Cues() > cues; }, 1s);
            }
            if (!ready) {
                std::fprintf(stderr, "tessaro.exe sent no light or no cue\n");
                break;
            }
        }

        std::printf("Wine %s, loop MIDI driver over 127.0.0.1\n", "(Debian 12's wine64)");
        constexpr std::size_t kPresses = 400;
        constexpr double kPressRate = 200;
        Latency best_bare{1e18, 1e18, 0, 0}, best_prog{1e18, 1e18, 0, 0};
        for (int round = 1; round <= 3; ++round) {
            const Latency b = Measure(bare_surface, kPresses, kPressRate);
            std::printf("  round %d: bare p50 %.0f us p99 %.0f us (%zu/%zu back)", round, b.p50,
                        b.p99, b.answered, kPresses);
            if (b.answered == kPresses && b.p99 < best_bare.p99) best_bare = b;
            if (program_surface) {
                const Latency p = Measure(*program_surface, kPresses, kPressRate);
                std::printf(
                    "; tessaro.exe p50 %.0f us p99 %.0f us max %.0f us (%zu/%zu lights back)",
                    p.p50, p.p99, p.max, p.answered, kPresses);
                if (p.answered == kPresses && p.p99 < best_prog.p99) best_prog = p;
            }
            std::printf("\n");
            std::fflush(stdout);
        }
        std::printf("Press to light, %zu presses at %.0f/s, best round:\n", kPresses, kPressRate);
        if (program_surface) {
            std::printf("  p50: bare %.0f us, tessaro.exe %.0f us, ratio %.2f\n", best_bare.p50,
                        best_prog.p50, best_prog.p50 / best_bare.p50);
            std::printf("  p99: bare %.0f us, tessaro.exe %.0f us, ratio %.2f  [goal: <= 1.5]\n",
                        best_bare.p99, best_prog.p99, best_prog.p99 / best_bare.p99);
        } else {
            std::printf("  bare p50 %.0f us, p99 %.0f us\n", best_bare.p50, best_bare.p99);
        }

        std::printf("Fader moves, carried to LJ:\n");
        const double bare_rate =
            HighestRate("bare", [&](std::size_t& first, std::size_t moves, double rate) {
                return BarePhase(bare_surface, lj, first, moves, rate);
            });
        std::printf("  bare: %.0f moves/s with nothing lost\n", bare_rate);
        if (program_surface) {
            const double rate =
                HighestRate("tessaro", [&](std::size_t& first, std::size_t moves, double r) {
                    return TessaroPhase(*program_surface, lj, first, moves, r);
                });
            std::printf(
                "  tessaro.exe: %.0f moves/s with nothing lost, ratio to the bare program %.2f  "
                "[goal: >= 1]\n",
                rate, bare_rate > 0 ? rate / bare_rate : 0.0);
            if (!program->Running()) std::printf("warning: tessaro.exe ended during the run\n");
        }
        status = 0;
    } while (false);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return status;
}
