// How fast a fader event reaches LJ: HandleMidiEvent -> TranslateFader -> SendDmxFrame,
// delivered over the local link to tessaro-ljsim (a separate process) and answered.
// Baseline, measured in the same run: a bare round trip of a frame of the same size over
// the same kind of socket to a second process that only reads it and answers 16 bytes.
// Goal: the fader event costs at most twice the bare round trip.
//
// The stand-in prints every message as it does in use: to a terminal (a pseudo-terminal
// here, read by a thread of this program as a terminal window would), one flushed line of
// some 2,200 characters per DMX-in record.
//
// The machine is shared: both are measured in alternating short rounds and the best round
// of each counts. Usage: lj_link_bench [events per round]   (default 2000, 20 rounds)

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dispatch/midiunit.h"
#include "dispatch/sendto_lj.h"
#include "model/core.h"
#include "platform/link/socket_window_messages.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kFrameBytes = 24 + 1088;  // the DMX-in record's copy-data frame
constexpr std::size_t kReplyBytes = 16;

struct NoMidi : tessaro::ShortMessageOutput {
    void SendShort(std::uint8_t, std::uint8_t, std::uint8_t) override {}
};

bool ReadAll(int fd, char* buf, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = read(fd, buf + got, n - got);
        if (r <= 0) return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

bool WriteAll(int fd, const char* buf, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = write(fd, buf + done, n - done);
        if (r <= 0) return false;
        done += static_cast<std::size_t>(r);
    }
    return true;
}

// Seconds per bare round trip.
double BareRoundTrip(int events) {
    int sv[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, sv);
    const pid_t pid = fork();
    if (pid == 0) {
        close(sv[0]);
        std::vector<char> frame(kFrameBytes), reply(kReplyBytes, 0);
        while (ReadAll(sv[1], frame.data(), frame.size()) &&
               WriteAll(sv[1], reply.data(), reply.size())) {
        }
        _exit(0);
    }
    close(sv[1]);
    std::vector<char> frame(kFrameBytes, 1), reply(kReplyBytes);
    for (int i = 0; i < 1000; ++i) {  // warm up
        WriteAll(sv[0], frame.data(), frame.size());
        ReadAll(sv[0], reply.data(), reply.size());
    }
    const auto start = Clock::now();
    for (int i = 0; i < events; ++i) {
        WriteAll(sv[0], frame.data(), frame.size());
        ReadAll(sv[0], reply.data(), reply.size());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    close(sv[0]);
    waitpid(pid, nullptr, 0);
    return seconds / events;
}

// A pseudo-terminal whose other side a thread reads and throws away, as a terminal
// window shows and scrolls.
class Terminal {
  public:
    Terminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        slave_name_ = ptsname(master_);
        reader_ = std::thread([this] {
            std::vector<char> buffer(1 << 16);
            for (;;) {
                const ssize_t n = read(master_, buffer.data(), buffer.size());
                if (n <= 0) return;  // EIO once the last writer has gone
                shown_.fetch_add(static_cast<std::size_t>(n));
            }
        });
    }
    ~Terminal() {
        if (reader_.joinable()) reader_.join();
        if (master_ >= 0) close(master_);
    }
    // The side the stand-in writes to; empty when there is no terminal.
    const std::string& slave_name() const { return slave_name_; }
    std::size_t shown() const { return shown_.load(); }

  private:
    int master_ = -1;
    std::string slave_name_;
    std::thread reader_;
    std::atomic<std::size_t> shown_{0};
};

}  // namespace

int main(int argc, char** argv) {
    using namespace tessaro;
    const int events = argc > 1 ? std::max(100, std::atoi(argv[1])) : 2000;
    constexpr int kRounds = 20;

    char dir_name[] = "/tmp/tslj-bench-XXXXXX";
    if (mkdtemp(dir_name) == nullptr) return 1;
    const std::string dir = dir_name;

    auto terminal = std::make_unique<Terminal>();
    if (terminal->slave_name().empty()) {
        std::fprintf(stderr, "no pseudo-terminal for the stand-in\n");
        return 1;
    }
    const pid_t sim = fork();
    if (sim == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int tty = open(terminal->slave_name().c_str(), O_WRONLY | O_NOCTTY);
        dup2(tty, STDOUT_FILENO);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        execl(TESSARO_LJSIM_PATH, TESSARO_LJSIM_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }

    platform::link::SocketWindowMessages link{{dir + "/tessaro-link"}};
    auto core = std::make_unique<Core>();
    NoMidi midi;
    LjLink lj{*core, link};
    core->midi_out = &midi;
    core->lj = &lj;
    core->device.faders.count = 2;  // one fader: status 176, data 1 81
    core->device.fader(1) = {176, 81, {}};
    core->show.fader(1, 1).dmxpatch = 1;
    core->state.selected_fader = 2;  // no editor refresh in the measured path
    for (int i = 0; i < 1000 && core->state.lj_window == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        lj.LookUpTick();
    }
    if (core->state.lj_window == 0) {
        std::fprintf(stderr, "the stand-in did not come up\n");
        return 1;
    }

    auto fader_events = [&](int n) {
        const auto start = Clock::now();
        for (int i = 0; i < n; ++i)
            HandleMidiEvent(*core, 176, 81, static_cast<std::uint8_t>(i & 127));
        return std::chrono::duration<double>(Clock::now() - start).count() / n;
    };
    fader_events(1000);  // warm up

    double best_fader = 1e9, best_bare = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        best_fader = std::min(best_fader, fader_events(events));
        best_bare = std::min(best_bare, BareRoundTrip(events));
    }
    const bool delivered = link.TimeoutCount() == 0 && !link.IsLost(core->state.lj_window);

    kill(sim, SIGTERM);
    waitpid(sim, nullptr, 0);
    const std::size_t shown = terminal->shown();
    terminal.reset();
    std::filesystem::remove_all(dir);

    std::printf("fader event to tessaro-ljsim: %.0f events/s, %.2f us/event\n", 1.0 / best_fader,
                best_fader * 1e6);
    std::printf("bare round trip (%zu + %zu bytes): %.0f /s, %.2f us\n", kFrameBytes, kReplyBytes,
                1.0 / best_bare, best_bare * 1e6);
    std::printf("ratio fader event / bare round trip: %.2f (goal <= 2)\n", best_fader / best_bare);
    std::printf("the stand-in printed %.1f MB to its terminal\n", static_cast<double>(shown) / 1e6);
    if (!delivered) std::printf("warning: some sends timed out\n");
    return delivered ? 0 : 1;
}
