// The whole program end to end over JACK, as the operator runs it: a control surface (a
// JACK client of this benchmark) sends presses and fader moves to `tessaro`, which sends
// LJ's commands and the DMX-in records to the LJ stand-in (printing every message to a
// pipe that is read, as in use) and the lights back to the surface.
//
// Baseline, measured in the same run on the same JACK server and period: a bare loopback,
// a JACK client that copies each message from its input straight to its output.
//
// Prints press-to-light latency (p50, p99) beside the loopback's and as a ratio; the
// highest fader-move rate at which it and every lower rate lost nothing at LJ; and a burst
// of 5,000 fader moves at 100,000 messages per second. Beside each loss count stands what
// the loopback lost of the same moves just before: JACK's own losses on a loaded machine.
// Goals: p99 within 1.5 x the loopback's; 10,000 moves/s; the burst without loss.
//
// Usage: e2e_bench [period in frames, default 128]. Starts its own JACK server (dummy back
// end), stand-in and program in a private folder, and stops them by their pids.

#include <fcntl.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "device/device_file.h"
#include "model/show.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr jack_nframes_t kRate = 48000;
constexpr char kSurface[] = "bench-surface";

// A child process with extra environment, its stdout to `out_fd` (or /dev/null), its
// stderr to `err_path`; it dies with this process.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int out_fd,
            const std::string& err_path) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The program's instance lock of this run only, not a Tessaro the developer has open.
    setenv("TESSARO_INSTANCE_TAG", std::to_string(getppid()).c_str(), 0);
    for (const std::string& e : env) putenv(strdup(e.c_str()));
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(out_fd >= 0 ? out_fd : null_fd, STDOUT_FILENO);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err >= 0 ? err : null_fd, STDERR_FILENO);
    dup2(null_fd, STDIN_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(strdup(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(100ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Stops a child by its pid when it goes out of scope.
struct StopAtEnd {
    pid_t& pid;
    ~StopAtEnd() {
        Stop(pid);
        pid = -1;
    }
};

std::uint32_t Pack(std::uint8_t s, std::uint8_t d1, std::uint8_t d2) {
    return s | d1 << 8 | static_cast<std::uint32_t>(d2) << 16;
}

// A JACK client with one MIDI output and one input. While armed it sends a planned list of
// three-byte messages, each at its planned frame, and records every message it receives
// with the frame it arrived in. Nothing is allocated or locked in its process callback.
class Surface {
  public:
    static constexpr std::size_t kMaxMessages = 200000;

    explicit Surface(const char* name) {
        client_ = jack_client_open(name, JackNoStartServer, nullptr);
        if (client_ == nullptr) return;
        out_ = jack_port_register(client_, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        in_ = jack_port_register(client_, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        plan_.resize(kMaxMessages);
        sent_frame_.resize(kMaxMessages);
        got_.resize(kMaxMessages);
        got_frame_.resize(kMaxMessages);
        jack_set_process_callback(client_, &Surface::Process, this);
        jack_activate(client_);
    }
    ~Surface() {
        if (client_ != nullptr) jack_client_close(client_);
    }
    bool ok() const { return client_ != nullptr && out_ != nullptr && in_ != nullptr; }
    jack_client_t* client() const { return client_; }
    std::string out_name() const { return jack_port_name(out_); }
    std::string in_name() const { return jack_port_name(in_); }
    bool Connected() const { return jack_port_connected(out_) > 0 && jack_port_connected(in_) > 0; }

    // Sends `messages` at `per_second`, starting with the next cycle; returns at once.
    void Start(const std::vector<std::uint32_t>& messages, double per_second) {
        while (armed_.load()) std::this_thread::sleep_for(1ms);
        count_ = std::min(messages.size(), kMaxMessages);
        std::copy_n(messages.begin(), count_, plan_.begin());
        frames_per_message_ = static_cast<double>(kRate) / per_second;
        next_ = 0;
        unsent_ = 0;
        started_ = false;
        armed_.store(true);
    }
    bool Sending() const { return armed_.load(); }
    void WaitSent() {
        while (armed_.load()) std::this_thread::sleep_for(1ms);
    }
    std::size_t Received() const { return got_count_.load(); }
    std::uint32_t ReceivedMessage(std::size_t i) const { return got_[i]; }
    // Latency of the i-th reply to the i-th message sent, in microseconds.
    double LatencyUs(std::size_t i) const {
        const auto frames = static_cast<std::int32_t>(got_frame_[i] - sent_frame_[i]);
        return static_cast<double>(frames) * 1e6 / kRate;
    }
    // Messages the port buffer had no room for.
    std::size_t Unsent() const { return unsent_; }

  private:
    static int Process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<Surface*>(arg);
        const jack_nframes_t now = jack_last_frame_time(self->client_);
        void* out = jack_port_get_buffer(self->out_, frames);
        jack_midi_clear_buffer(out);
        if (self->armed_.load(std::memory_order_acquire)) {
            if (!self->started_) {  // a new plan: what came back before is forgotten
                self->start_frame_ = now;
                self->started_ = true;
                self->got_count_.store(0, std::memory_order_relaxed);
            }
            while (self->next_ < self->count_) {
                const double due = self->start_frame_ +
                                   static_cast<double>(self->next_) * self->frames_per_message_;
                if (due >= static_cast<double>(now) + frames) break;
                const jack_nframes_t offset =
                    due <= now ? 0 : static_cast<jack_nframes_t>(due - static_cast<double>(now));
                const std::uint32_t m = self->plan_[self->next_];
                const jack_midi_data_t bytes[3] = {static_cast<jack_midi_data_t>(m & 0xFF),
                                                   static_cast<jack_midi_data_t>(m >> 8 & 0xFF),
                                                   static_cast<jack_midi_data_t>(m >> 16 & 0xFF)};
                if (jack_midi_event_write(out, offset, bytes, 3) != 0) ++self->unsent_;
                self->sent_frame_[self->next_] = now + offset;
                ++self->next_;
            }
            if (self->next_ == self->count_) self->armed_.store(false, std::memory_order_release);
        }
        void* in = jack_port_get_buffer(self->in_, frames);
        const std::uint32_t events = jack_midi_get_event_count(in);
        std::size_t got = self->got_count_.load(std::memory_order_relaxed);
        for (std::uint32_t i = 0; i < events && got < kMaxMessages; ++i) {
            jack_midi_event_t e;
            if (jack_midi_event_get(&e, in, i) != 0 || e.size < 3) continue;
            self->got_[got] = Pack(e.buffer[0], e.buffer[1], e.buffer[2]);
            self->got_frame_[got] = now + e.time;
            ++got;
        }
        self->got_count_.store(got, std::memory_order_release);
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* out_ = nullptr;
    jack_port_t* in_ = nullptr;
    std::vector<std::uint32_t> plan_;
    std::vector<jack_nframes_t> sent_frame_;
    std::size_t count_ = 0, next_ = 0, unsent_ = 0;
    double frames_per_message_ = 1;
    bool started_ = false;
    jack_nframes_t start_frame_ = 0;
    std::atomic<bool> armed_{false};
    std::vector<std::uint32_t> got_;
    std::vector<jack_nframes_t> got_frame_;
    std::atomic<std::size_t> got_count_{0};
};

// The bare loopback: every message in goes out again in the same cycle.
class Echo {
  public:
    Echo() {
        client_ = jack_client_open("bench-echo", JackNoStartServer, nullptr);
        if (client_ == nullptr) return;
        in_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        out_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client_, &Echo::Process, this);
        jack_activate(client_);
    }
    ~Echo() {
        if (client_ != nullptr) jack_client_close(client_);
    }
    std::string in_name() const { return jack_port_name(in_); }
    std::string out_name() const { return jack_port_name(out_); }

  private:
    static int Process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<Echo*>(arg);
        void* in = jack_port_get_buffer(self->in_, frames);
        void* out = jack_port_get_buffer(self->out_, frames);
        jack_midi_clear_buffer(out);
        const std::uint32_t events = jack_midi_get_event_count(in);
        for (std::uint32_t i = 0; i < events; ++i) {
            jack_midi_event_t e;
            if (jack_midi_event_get(&e, in, i) == 0)
                jack_midi_event_write(out, e.time, e.buffer, e.size);
        }
        return 0;
    }
    jack_client_t* client_ = nullptr;
    jack_port_t* in_ = nullptr;
    jack_port_t* out_ = nullptr;
};

// Reads the stand-in's output as a terminal would, counting LJ's cues and the DMX-in
// records that differ from the one before (a fader move; the 500 ms repeat does not).
class StandInReader {
  public:
    explicit StandInReader(int fd) : fd_(fd), thread_([this] { Run(); }) {}
    // The stand-in has ended first: the pipe ends with it.
    ~StandInReader() {
        thread_.join();
        close(fd_);
    }
    std::size_t Cues() const { return cues_.load(); }
    std::size_t Moves() const { return moves_.load(); }

  private:
    void Run() {
        std::string pending, last_frame;
        std::vector<char> buffer(1 << 16);
        for (;;) {
            const ssize_t n = read(fd_, buffer.data(), buffer.size());
            if (n <= 0) return;
            pending.append(buffer.data(), static_cast<std::size_t>(n));
            std::size_t start = 0;
            for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos;
                 start = end + 1) {
                const std::string_view line(pending.data() + start, end - start);
                if (line.starts_with("message 2026 ")) {
                    cues_.fetch_add(1);
                } else if (line.starts_with("copydata 268 ")) {
                    if (line != last_frame) {
                        moves_.fetch_add(1);
                        last_frame.assign(line);
                    }
                }
            }
            pending.erase(0, start);
        }
    }
    int fd_;
    std::atomic<std::size_t> cues_{0}, moves_{0};
    std::thread thread_;
};

// Button b (1..8): status 176, data 1 72 + b, a cue to LJ, its light lit. Fader f (2..9):
// status 176, data 1 80 + f, patched to channel f; fader 1, selected in the editor, is
// never moved, so no position is echoed.
void WriteShowAndDevice(const std::string& show_path, const std::string& device_path) {
    tessaro::TDeviceDef device{};
    device.buttons.count = 9;
    device.faders.count = 10;
    device.fader(1) = {176, 100, {}};
    auto show = std::make_unique<tessaro::Show>();
    for (int b = 1; b <= 8; ++b) {
        device.button(b) = {176, 72 + b, {}};
        tessaro::TButtonRec& button = show->button(1, b);
        button.glow = 1;
        button.press_action.kind.assign("lj");
        button.press_action.command.assign("execcmd");
        button.press_action.object.assign("cue");
        button.press_action.number.assign(std::to_string(100 + b));
    }
    for (int f = 2; f <= 9; ++f) {
        device.fader(f) = {176, 80 + f, {}};
        show->fader(1, f).dmxpatch = f;
    }
    tessaro::SaveDeviceFile(device, device_path);
    std::ofstream(show_path, std::ios::binary)
        .write(reinterpret_cast<const char*>(show->bytes().data()),
               static_cast<std::streamsize>(show->bytes().size()));
}

// Fader moves numbered from `first`: each moves the next of faders 2..9 one step on, so
// every move changes the DMX-in record.
std::vector<std::uint32_t> FaderMoves(std::size_t first, std::size_t count) {
    std::vector<std::uint32_t> moves(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t k = first + i;
        const int f = 2 + static_cast<int>(k % 8);
        moves[i] = Pack(176, static_cast<std::uint8_t>(80 + f),
                        static_cast<std::uint8_t>((k / 8 + 1) % 128));
    }
    return moves;
}

std::vector<std::uint32_t> Presses(std::size_t count) {
    std::vector<std::uint32_t> presses(count);
    for (std::size_t i = 0; i < count; ++i)
        presses[i] = Pack(176, 73, i % 2 == 0 ? 127 : 0);  // press, release: a light each
    return presses;
}

struct Latency {
    double p50 = 0, p99 = 0, max = 0;
    std::size_t answered = 0;
};

Latency Measure(Surface& surface, std::size_t count, double per_second) {
    surface.Start(Presses(count), per_second);
    surface.WaitSent();
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (surface.Received() < count && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    Latency result;
    result.answered = std::min(surface.Received(), count);
    std::vector<double> us;
    for (std::size_t i = 0; i < result.answered; ++i) us.push_back(surface.LatencyUs(i));
    if (us.empty()) return result;
    std::sort(us.begin(), us.end());
    result.p50 = us[us.size() / 2];
    result.p99 = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    result.max = us.back();
    return result;
}

// Sends `count` moves at `per_second`; how many did not reach LJ.
std::size_t LostMoves(Surface& surface, StandInReader& lj, std::size_t& first, std::size_t count,
                      double per_second) {
    const std::size_t before = lj.Moves();
    surface.Start(FaderMoves(first, count), per_second);
    first += count;
    surface.WaitSent();
    // Done when all have come, or nothing more came for two seconds.
    std::size_t seen = lj.Moves();
    auto quiet_since = std::chrono::steady_clock::now();
    while (seen - before < count && std::chrono::steady_clock::now() - quiet_since < 2s) {
        std::this_thread::sleep_for(10ms);
        if (lj.Moves() != seen) {
            seen = lj.Moves();
            quiet_since = std::chrono::steady_clock::now();
        }
    }
    return count - std::min(count, seen - before);
}

// The same moves through the bare loopback: what JACK itself loses on this machine now
// (a cycle missed under load loses what it carried).
std::size_t LostInLoopback(Surface& bare, std::size_t count, double per_second) {
    bare.Start(FaderMoves(0, count), per_second);
    bare.WaitSent();
    std::size_t seen = bare.Received();
    auto quiet_since = std::chrono::steady_clock::now();
    while (seen < count && std::chrono::steady_clock::now() - quiet_since < 1s) {
        std::this_thread::sleep_for(10ms);
        if (bare.Received() != seen) {
            seen = bare.Received();
            quiet_since = std::chrono::steady_clock::now();
        }
    }
    return count - std::min(count, seen);
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int period = argc > 1 ? std::max(16, std::atoi(argv[1])) : 128;
    char dir_name[] = "/tmp/tse2e-XXXXXX";
    if (mkdtemp(dir_name) == nullptr) return 1;
    const fs::path dir = dir_name;
    const std::string server = "tessaro-e2e-" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    int status = 1;
    pid_t jackd = -1, ljsim = -1, program = -1;

    do {
        jackd = Spawn({"/usr/bin/jackd", "--no-realtime", "-n", server, "-d", "dummy", "-r",
                       std::to_string(kRate), "-p", std::to_string(period)},
                      {}, -1, (dir / "jackd.log").string());
        if (!WaitFor(
                [] {
                    jack_client_t* c = jack_client_open("bench-probe", JackNoStartServer, nullptr);
                    if (c != nullptr) jack_client_close(c);
                    return c != nullptr;
                },
                20s)) {
            std::fprintf(stderr, "jackd did not start (see %s)\n", (dir / "jackd.log").c_str());
            break;
        }
        Surface surface(kSurface);
        Surface bare("bench-bare");
        Echo echo;
        if (!surface.ok() || !bare.ok()) break;
        jack_connect(bare.client(), bare.out_name().c_str(), echo.in_name().c_str());
        jack_connect(bare.client(), echo.out_name().c_str(), bare.in_name().c_str());

        int out[2];
        if (pipe(out) != 0) break;
        ljsim = Spawn({TESSARO_LJSIM_PATH}, {"XDG_RUNTIME_DIR=" + dir.string()}, out[1],
                      (dir / "ljsim.log").string());
        close(out[1]);
        StandInReader lj(out[0]);
        StopAtEnd stop_ljsim{ljsim};  // before the reader: its pipe then ends

        // The program, in a folder of its own with its settings beside it.
        const fs::path folder = dir / "program";
        fs::create_directories(folder);
        fs::copy_file(TESSARO_PATH, folder / "tessaro");
        WriteShowAndDevice((dir / "bench.tss").string(), (dir / "bench.tsd").string());
        std::ofstream(folder / "Tessaro2_GeneralSetup.ini")
            << "[midi]\ndevice=" << kSurface << ":midi\n"
            << "[startup]\nload_last_tessarofile=1\nlast_tessarofile="
            << (dir / "bench.tss").string()
            << "\nload_last_device=1\nlast_device=" << (dir / "bench.tsd").string() << "\n"
            << "[onexit]\nautosave=0\nreset_device=0\n[view]\nview_showstatus=1\n";
        program = Spawn({(folder / "tessaro").string()},
                        {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + dir.string(),
                         "HOME=" + dir.string()},
                        -1, (dir / "tessaro.log").string());
        StopAtEnd stop_program{program};
        if (!WaitFor([&] { return surface.Connected(); }, 30s)) {
            std::fprintf(stderr, "tessaro did not connect to the surface\n");
            break;
        }
        // Ready when a press comes back as a light and reached LJ as a cue (the device and
        // show files load a second after start, LJ is looked up every 500 ms).
        bool ready = false;
        for (int attempt = 0; attempt < 30 && !ready; ++attempt) {
            const std::size_t cues = lj.Cues();
            surface.Start(Presses(2), 100);
            surface.WaitSent();
            ready = WaitFor([&] { return surface.Received() >= 2 && lj.Cues() > cues; }, 1s);
        }
        if (!ready) {
            std::fprintf(stderr, "no light or no cue came back (see %s)\n", dir.c_str());
            break;
        }

        std::printf("JACK dummy back end, %d frames at %u Hz (%.2f ms per cycle)\n", period, kRate,
                    period * 1000.0 / kRate);
        // Latency: rounds of presses, loopback and program in turn; the best round of each.
        constexpr std::size_t kPresses = 400;
        constexpr double kPressRate = 200;
        Latency best_bare{1e18, 1e18, 0, 0}, best_prog{1e18, 1e18, 0, 0};
        for (int round = 1; round <= 3; ++round) {
            const Latency b = Measure(bare, kPresses, kPressRate);
            const Latency p = Measure(surface, kPresses, kPressRate);
            std::printf(
                "  round %d: loopback p50 %.0f us p99 %.0f us (%zu/%zu back); program p50 %.0f us "
                "p99 %.0f us max %.0f us (%zu/%zu lights back)\n",
                round, b.p50, b.p99, b.answered, kPresses, p.p50, p.p99, p.max, p.answered,
                kPresses);
            if (b.answered == kPresses && b.p99 < best_bare.p99) best_bare = b;
            if (p.answered == kPresses && p.p99 < best_prog.p99) best_prog = p;
        }
        std::printf("Press to light, %zu presses at %.0f/s, best round:\n", kPresses, kPressRate);
        std::printf("  p50: loopback %.0f us, program %.0f us, ratio %.2f\n", best_bare.p50,
                    best_prog.p50, best_prog.p50 / best_bare.p50);
        std::printf("  p99: loopback %.0f us, program %.0f us, ratio %.2f  [goal: <= 1.5]\n",
                    best_bare.p99, best_prog.p99, best_prog.p99 / best_bare.p99);

        // Sustained fader moves, 2 s per rate, counted at LJ; stops at the first loss.
        std::size_t first = 0;
        double highest = 0;
        std::printf("Fader moves for 2 s each, lost at LJ:\n");
        for (double rate : {1000.0, 2000.0, 5000.0, 8000.0, 10000.0, 20000.0, 40000.0}) {
            const std::size_t count = static_cast<std::size_t>(rate * 2);
            const std::size_t bare_lost = LostInLoopback(bare, count, rate);
            const std::size_t lost = LostMoves(surface, lj, first, count, rate);
            std::printf("  %6.0f moves/s: program %zu of %zu lost (loopback, same rate: %zu)\n",
                        rate, lost, count, bare_lost);
            std::fflush(stdout);
            if (lost > 0) break;
            highest = rate;
        }
        std::printf(
            "Highest sustained rate with nothing lost (and none below): %.0f moves/s, "
            "ratio to the goal of 10000: %.2f\n",
            highest, highest / 10000.0);

        const std::size_t bare_burst_lost = LostInLoopback(bare, 5000, 100000);
        const std::size_t burst_lost = LostMoves(surface, lj, first, 5000, 100000);
        std::printf("Burst of 5000 moves at 100000/s: program %zu lost, loopback %zu  [goal: 0]\n",
                    burst_lost, bare_burst_lost);
        if (surface.Unsent() > 0)
            std::printf("warning: %zu messages found no room in the surface's port buffer\n",
                        surface.Unsent());
        status = 0;
    } while (false);

    Stop(program);
    Stop(ljsim);
    Stop(jackd);
    // How loaded the machine was: the dummy driver logs each cycle it started late.
    std::ifstream log(dir / "jackd.log");
    std::size_t late = 0;
    for (std::string line; std::getline(log, line);) {
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const bool is_late = lower.find("xrun") != std::string::npos ||
                             lower.find("not finished") != std::string::npos ||
                             lower.find("process error") != std::string::npos;
        if (is_late && ++late <= 3) std::printf("  jackd: %s\n", line.c_str());
    }
    std::printf("JACK's log names %zu late cycles in this run (a loaded machine)\n", late);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return status;
}
