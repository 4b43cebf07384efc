// Start-up and idle cost of the program with a JACK control surface configured.
//
//   bench_startup_idle [--runs N] [--idle-seconds S] [--idle-rounds R]
//
// starts a private JACK dummy server (period 128), a surface client with one MIDI port each
// way, and then this same program in child modes, so that every start is a fresh process:
//   --run startup --midi jack|none DIR   the whole program until its main window is shown
//   --run idle --midi jack|none DIR      the whole program, left alone until it is ended
//   --run bare-jack N                    N JACK clients with a MIDI port and nothing else
// It prints the time from spawn to the window shown (and the JACK clients the start opened)
// against the program without MIDI, and the program's idle CPU over S seconds against bare
// JACK clients as many as the program keeps running, side by side, R times.
#include <fcntl.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/no_devices.h"
#include "platform/midi/rtmidi_system.h"
#include "platform/uipost_qt/qt_ui_thread.h"
#include "ui/desktop_shell_open.h"
#include "ui/qt_operator_messages.h"
#include "ui/tessaro_application.h"
#include "ui/tessaro_program.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kSurface = "bench-surface";

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// ---- child modes --------------------------------------------------------------------

int RunProgram(bool startup, bool jack, const std::string& folder, int argc, char** argv) {
    tessaro::TessaroApplication application(argc, argv);
    tessaro::QtOperatorMessages messages;
    application.SetErrorReport(&messages);
    std::unique_ptr<tessaro::platform::MidiSystem> midi;
    if (jack) {
        midi = tessaro::platform::CreateRtMidiSystem("Tessaro");
    } else {
        midi = std::make_unique<tessaro::NoPortsMidiSystem>();
    }
    tessaro::platform::QtUiThread ui;
    tessaro::NoLinkWindowMessages windows;
    tessaro::DesktopShellOpen shell;
    tessaro::ProgramServices services{folder, *midi, ui, windows, messages};
    services.port_worker = tessaro::CreateThreadPortWorker;  // as the program opens its ports
    tessaro::TessaroProgram program(services, shell);
    program.Show();
    if (startup) {
        QTimer::singleShot(0, [&] {
            std::printf("shown %lld %s\n", static_cast<long long>(NowNs()),
                        program.core().core.status.lbl_midi_status.c_str());
            std::fflush(stdout);
            application.exit(0);
        });
    }
    return application.exec();
}

struct BareClient {
    jack_client_t* client = nullptr;
    jack_port_t* in = nullptr;
    jack_port_t* out = nullptr;
    static int Process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<BareClient*>(arg);
        jack_midi_clear_buffer(jack_port_get_buffer(self->out, frames));
        (void)jack_midi_get_event_count(jack_port_get_buffer(self->in, frames));
        return 0;
    }
};

int RunBareJack(int count) {
    std::vector<BareClient> clients(static_cast<std::size_t>(count));
    for (BareClient& c : clients) {
        c.client = jack_client_open("bench-bare", JackNoStartServer, nullptr);
        if (c.client == nullptr) return 1;
        c.in = jack_port_register(c.client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        c.out = jack_port_register(c.client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(c.client, &BareClient::Process, &c);
        jack_activate(c.client);
    }
    for (;;) pause();
}

// ---- the driver ---------------------------------------------------------------------

pid_t Spawn(const std::vector<std::string>& args, bool quiet_output, int stdout_fd = -1) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdout_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdout_fd, 1);
    if (quiet_output) {
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (stdout_fd < 0) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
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

// User and system time of a process so far, in seconds.
double CpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoll(field);
        if (i == 15) stime = std::stoll(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Observer {
    jack_client_t* client = nullptr;
    std::atomic<int> clients{0};
    Observer() {
        client = jack_client_open("bench-observer", JackNoStartServer, nullptr);
        if (client == nullptr) return;
        jack_set_client_registration_callback(
            client,
            [](const char*, int reg, void* arg) {
                if (reg != 0) static_cast<Observer*>(arg)->clients.fetch_add(1);
            },
            this);
        jack_activate(client);
    }
    ~Observer() {
        if (client != nullptr) jack_client_close(client);
    }
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void NoopProc(void*, tessaro::platform::MidiNotice, std::uintptr_t, std::uintptr_t) noexcept {}

// What the user-interface thread does with the MIDI system when the surface comes back or
// the options window is shown: count the ports, open and close the surface's two ports. The
// baseline is the least JACK itself asks for the same: one port listing, and registering,
// connecting and dropping one port each way on a client that is already open.
void UiThreadWork(int rounds) {
    namespace mr = tessaro::platform::midi_result;
    auto system = tessaro::platform::CreateRtMidiSystem("Tessaro");
    jack_client_t* bare = jack_client_open("bench-bare-ui", JackNoStartServer, nullptr);
    if (bare == nullptr) return;
    jack_activate(bare);
    std::vector<double> listing, listing_base, opening, opening_base;
    for (int i = 0; i < rounds; ++i) {
        auto t = Clock::now();
        const unsigned inputs = system->InputCount();
        const unsigned outputs = system->OutputCount();
        listing.push_back(MsSince(t));
        t = Clock::now();
        const char** names = jack_get_ports(bare, nullptr, JACK_DEFAULT_MIDI_TYPE, 0);
        listing_base.push_back(MsSince(t));
        jack_free(names);

        unsigned in_id = inputs, out_id = outputs;
        std::string name;
        for (unsigned n = 0; n < inputs; ++n) {
            if (system->InputName(n, name) == mr::kOk && name == std::string(kSurface) + ":midi")
                in_id = n;
        }
        for (unsigned n = 0; n < outputs; ++n) {
            if (system->OutputName(static_cast<int>(n), name) == mr::kOk &&
                name == std::string(kSurface) + ":midi")
                out_id = n;
        }
        tessaro::platform::MidiHandle in = 0, out = 0;
        t = Clock::now();
        system->OpenInput(in_id, &NoopProc, nullptr, in);
        system->StartInput(in);
        system->OpenOutput(static_cast<int>(out_id), &NoopProc, nullptr, out);
        system->ResetInput(in);
        system->CloseInput(in);
        system->CloseOutput(out);
        if (i > 0) opening.push_back(MsSince(t));  // the first also makes the clients

        t = Clock::now();
        jack_port_t* pin =
            jack_port_register(bare, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_port_t* pout =
            jack_port_register(bare, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_connect(bare, (std::string(kSurface) + ":midi_out").c_str(), jack_port_name(pin));
        jack_connect(bare, jack_port_name(pout), (std::string(kSurface) + ":midi_in").c_str());
        jack_port_unregister(bare, pin);
        jack_port_unregister(bare, pout);
        if (i > 0) opening_base.push_back(MsSince(t));
    }
    jack_client_close(bare);
    std::printf("user-interface thread, median of %d:\n", rounds);
    std::printf(
        "  counting the ports           %.4f ms  (baseline: one JACK port listing %.4f ms, ratio "
        "%.2f)\n",
        Median(listing), Median(listing_base), Median(listing) / Median(listing_base));
    std::printf(
        "  opening and closing the surface's ports  %.2f ms  (baseline: bare JACK ports %.2f ms, "
        "ratio %.2f)\n",
        Median(opening), Median(opening_base), Median(opening) / Median(opening_base));
}

// One start: spawn to window shown, in seconds (negative: the child said nothing).
double TimeStartup(const std::string& self, bool jack, const std::string& folder,
                   std::string& status) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const std::int64_t spawned = NowNs();
    const pid_t pid =
        Spawn({self, "--run", "startup", "--midi", jack ? "jack" : "none", folder}, true, fds[1]);
    close(fds[1]);
    std::string out;
    char buffer[256];
    ssize_t n = 0;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    long long shown = 0;
    char text[64] = {};
    if (std::sscanf(out.c_str(), "shown %lld %63[^\n]", &shown, text) < 1) return -1;
    status = text;
    return static_cast<double>(shown - spawned) / 1e9;
}

// CPU of each command over the same `seconds`, run side by side so that both see the same
// machine, in % of one core.
std::vector<double> IdleCpu(const std::vector<std::vector<std::string>>& commands, double seconds) {
    std::vector<pid_t> pids;
    for (const auto& args : commands) pids.push_back(Spawn(args, true));
    std::this_thread::sleep_for(5s);  // past start-up and the one-second start timer
    std::vector<double> before;
    for (pid_t pid : pids) before.push_back(CpuSeconds(pid));
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    std::vector<double> percent;
    for (std::size_t i = 0; i < pids.size(); ++i) {
        percent.push_back(100.0 * (CpuSeconds(pids[i]) - before[i]) / wall);
        Stop(pids[i]);
    }
    return percent;
}

int Drive(const std::string& self, int runs, double idle_seconds, int idle_rounds) {
    const std::string server = "tessaro-bench-" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const pid_t jackd = Spawn({"/usr/bin/jackd", "--no-realtime", "-n", server, "-d", "dummy", "-r",
                               "48000", "-p", "128"},
                              true);
    jack_client_t* surface = nullptr;
    for (int i = 0; i < 100 && surface == nullptr; ++i) {
        std::this_thread::sleep_for(100ms);
        surface = jack_client_open(kSurface, JackNoStartServer, nullptr);
    }
    if (surface == nullptr) {
        std::fprintf(stderr, "jackd did not start\n");
        Stop(jackd);
        return 1;
    }
    jack_port_register(surface, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_port_register(surface, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_activate(surface);

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tessaro-bench-" + std::to_string(getpid()));
    const std::filesystem::path configured = folder / "surface", bare = folder / "none";
    std::filesystem::create_directories(configured);
    std::filesystem::create_directories(bare);
    std::ofstream(configured / "Tessaro2_GeneralSetup.ini")
        << "[midi]\ndevice=" << kSurface << ":midi\n[startup]\nload_last_device=0\n"
        << "load_last_tessarofile=0\n";
    std::ofstream(bare / "Tessaro2_GeneralSetup.ini")
        << "[startup]\nload_last_device=0\nload_last_tessarofile=0\n";

    UiThreadWork(21);

    std::vector<double> with_jack, without, ratios;
    std::vector<double> clients_opened;
    std::string status, baseline_status;
    {
        Observer observer;
        TimeStartup(self, true, configured, status);  // warm-up, not counted
        TimeStartup(self, false, bare, baseline_status);
        for (int i = 0; i < runs; ++i) {
            observer.clients = 0;
            const double a = TimeStartup(self, true, configured, status);
            std::this_thread::sleep_for(300ms);
            clients_opened.push_back(observer.clients.load());
            const double b = TimeStartup(self, false, bare, baseline_status);
            with_jack.push_back(a);
            without.push_back(b);
            ratios.push_back(a / b);
        }
    }
    std::printf("start-up to the main window (median of %d, paired):\n", runs);
    std::printf(
        "  JACK surface configured  %.3f s  (MIDI status \"%s\", JACK clients opened %.0f)\n",
        Median(with_jack), status.c_str(), Median(clients_opened));
    std::printf("  baseline: no MIDI system %.3f s\n", Median(without));
    std::printf("  ratio %.2f; above the baseline %.3f s\n", Median(ratios),
                Median(with_jack) - Median(without));

    // The program with the surface configured keeps two JACK clients with a process
    // callback (input and output) and one without (the port watch); the baseline is two bare
    // clients at the same period, measured over the same seconds.
    std::vector<double> program, baseline, beyond, unconfigured;
    for (int round = 0; round < idle_rounds; ++round) {
        const std::vector<double> cpu =
            IdleCpu({{self, "--run", "idle", "--midi", "jack", configured},
                     {self, "--run", "bare-jack", "2"},
                     {self, "--run", "idle", "--midi", "none", bare}},
                    idle_seconds);
        program.push_back(cpu[0]);
        baseline.push_back(cpu[1]);
        beyond.push_back(cpu[0] - cpu[1]);
        unconfigured.push_back(cpu[2]);
    }
    std::printf("idle CPU over %.0f s, %% of one core (median of %d rounds side by side):\n",
                idle_seconds, idle_rounds);
    std::printf("  program, JACK surface configured  %.3f\n", Median(program));
    std::printf("  baseline: two bare JACK clients   %.3f\n", Median(baseline));
    std::printf("  program, no device, no MIDI       %.3f\n", Median(unconfigured));
    std::printf("  program beyond its JACK clients   %.3f  (ratio to the baseline %.2f)\n",
                Median(beyond), Median(baseline) > 0 ? Median(program) / Median(baseline) : 0.0);

    jack_client_close(surface);
    Stop(jackd);
    std::filesystem::remove_all(folder);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc >= 3 && std::strcmp(argv[1], "--run") == 0) {
        const std::string mode = argv[2];
        if (mode == "bare-jack") return RunBareJack(std::atoi(argv[3]));
        if (argc >= 6) {
            const bool jack = std::strcmp(argv[4], "jack") == 0;
            int qt_argc = 1;
            return RunProgram(mode == "startup", jack, argv[5], qt_argc, argv);
        }
        return 2;
    }
    int runs = 5;
    double idle_seconds = 30;
    int idle_rounds = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--idle-seconds") == 0) idle_seconds = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--idle-rounds") == 0) idle_rounds = std::atoi(argv[i + 1]);
    }
    const std::string self = std::filesystem::canonical("/proc/self/exe");
    return Drive(self, runs, idle_seconds, idle_rounds);
}
