// How fast a fader event reaches olad: HandleMidiEvent -> TranslateFader -> SendDmxFrame ->
// the OLA output's mailbox -> its thread -> libola -> olad, until olad has answered the frame.
// Baseline, measured in the same run against the same olad: a bare libola send of the same
// 512-level frame from this thread, until olad has answered it.
// Goal: the fader event takes at most 1.5 times the bare send.
//
// Each sample is one event alone (the output sends at most one frame per DMX refresh
// period, so samples are spaced wider than that); the two kinds alternate and the median of
// each counts, as the machine is shared. olad is the benchmark's own (unprivileged, Dummy
// only, its own port), stopped by its pid. Usage: ola_bench [samples]   (default 200)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "dispatch/midiunit.h"
#include "dispatch/sendto_lj.h"
#include "model/core.h"
#include "platform/no_window_messages.h"
#include "platform/ola/ola_output.h"
#include "tests/ola/ola_probe.h"
#include "tests/ola/olad.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kUniverse = 1;

struct NoMidi : tessaro::ShortMessageOutput {
    void SendShort(std::uint8_t, std::uint8_t, std::uint8_t) override {}
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tessaro;
    const int samples = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;

    testing::Olad olad(kUniverse);
    try {
        olad.Start();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }

    platform::OlaOutputOptions options;
    options.universe = kUniverse;
    options.port = olad.port();
    platform::OlaOutput output(options, {});
    platform::NoWindowMessages no_lj;
    auto core = std::make_unique<Core>();
    NoMidi midi;
    LjLink lj{*core, no_lj};
    lj.SetUniverseOutput(&output);
    core->midi_out = &midi;
    core->lj = &lj;
    core->device.faders.count = 2;  // one fader: status 176, data 1 81
    core->device.fader(1) = {176, 81, {}};
    core->show.fader(1, 1).dmxpatch = 1;
    core->state.selected_fader = 2;  // no editor refresh in the measured path
    for (int i = 0; i < 1000 && output.state() != platform::UniverseState::Online; ++i) {
        lj.SendDmxFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    testing::OlaProbe bare(olad.port());
    if (output.state() != platform::UniverseState::Online || !bare.connected()) {
        std::fprintf(stderr, "olad did not answer\n");
        return 1;
    }

    const auto gap = options.frame_period + std::chrono::milliseconds(3);
    auto fader_event = [&](int i) {
        const std::uint64_t before = output.answered_frames();
        const auto start = Clock::now();
        HandleMidiEvent(*core, 176, 81, static_cast<std::uint8_t>(i & 127));
        while (output.answered_frames() == before) std::this_thread::yield();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    platform::UniverseLevels frame{};
    auto bare_send = [&](int i) {
        frame[0] = static_cast<std::uint8_t>((i & 127) * 2);
        const auto start = Clock::now();
        const bool ok = bare.SendAndWait(kUniverse, frame);
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        return ok ? took : 1e9;
    };

    for (int i = 0; i < 10; ++i) {  // warm up
        fader_event(i);
        std::this_thread::sleep_for(gap);
        bare_send(i);
    }
    std::vector<double> fader, baseline;
    for (int i = 0; i < samples; ++i) {
        std::this_thread::sleep_for(gap);
        fader.push_back(fader_event(i));
        std::this_thread::sleep_for(gap);
        baseline.push_back(bare_send(i));
    }
    const double f = Median(fader), b = Median(baseline);
    std::printf("fader event to olad (answered): median %.1f us, best %.1f us\n", f * 1e6,
                *std::min_element(fader.begin(), fader.end()) * 1e6);
    std::printf("bare libola send of the same frame (answered): median %.1f us, best %.1f us\n",
                b * 1e6, *std::min_element(baseline.begin(), baseline.end()) * 1e6);
    std::printf("ratio fader event / bare send: %.2f (goal <= 1.5), %d samples each\n", f / b,
                samples);
    return 0;
}
