// How fast and how soon a message from the control surface reaches HandleMidiEvent: from
// the port's callback thread through the ring and its lock-free wake-up to the
// user-interface thread, which drains the ring into the translation and sends the light
// back. Each figure is printed beside the same figure for a bare cross-thread hand-off
// (the port thread posts straight to the user-interface thread; nothing else), measured in
// the same run, and as a ratio to it.
//
// Goals: no loss at 100,000 messages per second; 99th percentile under 1 ms at 1,000
// messages per second.
//
// A rate passes when all three of its trials lose nothing; the figure reported is the
// highest rate that passed with every lower rate passing too.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "dispatch/midiunit.h"
#include "dispatch/sendto_lj.h"
#include "midi/midi_input.h"
#include "midi/midi_output.h"
#include "model/core.h"
#include "platform/midi/virtual_midi_system.h"
#include "platform/uipost/test_ui_thread.h"
#ifdef TESSARO_BENCH_QT
#include <QCoreApplication>
#include <QTimer>

#include "platform/uipost_qt/qt_ui_thread.h"
#endif
#include "platform/no_window_messages.h"

namespace tessaro {
namespace {

using Clock = std::chrono::steady_clock;

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// Alternating presses of 8 buttons and moves of 8 faders.
std::vector<std::uint32_t> SurfaceMessages(std::size_t count) {
    std::vector<std::uint32_t> messages(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t control = static_cast<std::uint32_t>(i / 2 % 8);
        messages[i] = i % 2 == 0 ? 176u | ((73u + control) << 8) | ((i % 4 == 0 ? 127u : 0u) << 16)
                                 : 176u | ((81u + control) << 8) |
                                       (static_cast<std::uint32_t>(i % 128) << 16);
    }
    return messages;
}

struct Result {
    std::size_t handled = 0;
    std::size_t lost = 0;
    std::vector<std::int64_t> latency_ns;  // per handled message, in order
};

// The user-interface thread the paths post to, driven by this thread.
class UiLoop {
  public:
    virtual ~UiLoop() = default;
    virtual const char* Name() const = 0;
    virtual platform::UiThread& Ui() = 0;
    // Handles posts on this thread until `done` holds (or two minutes pass).
    virtual void RunUntil(const std::function<bool()>& done) = 0;
    // Handles every post still waiting, so that the next run starts with an empty queue.
    virtual void Settle() = 0;
};

// The tests' queue that this thread drains.
class QueueLoop : public UiLoop {
  public:
    const char* Name() const override { return "drained queue"; }
    platform::UiThread& Ui() override { return ui_; }
    void RunUntil(const std::function<bool()>& done) override {
        ui_.RunUntil(done, std::chrono::minutes(2));
    }
    void Settle() override { ui_.Drain(); }

  private:
    platform::TestUiThread ui_;
};

#ifdef TESSARO_BENCH_QT
// Qt's event loop with queued invocations, as in the program.
class QtLoop : public UiLoop {
  public:
    QtLoop() {
        tick_.setInterval(5);
        tick_.start();
    }
    const char* Name() const override { return "Qt event loop"; }
    platform::UiThread& Ui() override { return ui_; }
    void RunUntil(const std::function<bool()>& done) override {
        const auto until = Clock::now() + std::chrono::minutes(2);
        while (!done() && Clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    void Settle() override { QCoreApplication::sendPostedEvents(); }

  private:
    platform::QtUiThread ui_;
    QTimer tick_;  // wakes the loop now and then to look at the clock
};
#endif

// A surface's input and output port, there before any component looks for them.
struct SurfacePorts : platform::VirtualMidiSystem {
    SurfacePorts() {
        AddInput("Surface");
        AddOutput("Surface");
    }
};

// One way from the port's thread to the user-interface thread.
class Path {
  public:
    virtual ~Path() = default;
    // Streams `messages` at `per_second` (0: as fast as the port thread can) and handles
    // them on this thread until every one is handled or lost.
    virtual Result Run(const std::vector<std::uint32_t>& messages, double per_second) = 0;
};

// The program's path: TMidiInput, its ring and wake-ups, the drain into HandleMidiEvent,
// feedback through TMidiOutput.
class ProgramPath : public Path {
  public:
    ProgramPath(UiLoop& loop, std::uint16_t capacity) : loop_(loop) {
        core_.midi_out = &output_;
        core_.lj = &lj_;
        core_.state.midi_connected = true;
        core_.state.midi_input_created = true;
        core_.device.buttons.count = 9;
        core_.device.faders.count = 9;
        for (int i = 1; i <= 8; ++i) {
            core_.device.button(i) = {176, 72 + i, {}};
            core_.device.fader(i) = {176, 80 + i, {}};
            core_.show.button(1, i).glow = i % 2;
        }
        input_.SetCapacity(capacity);
        input_.OnMidiInput = [this] {
            while (input_.PendingCount() > 0) {
                auto event = input_.TakeEvent();
                if (timing_) result_.latency_ns.push_back(NowNs() - (*sent_)[result_.handled]);
                ++result_.handled;
                HandleMidiEvent(core_, event->Status, event->Data1, event->Data2);
            }
        };
        input_.OnOverflow = [this] { ++result_.lost; };
        output_.SetProductName("Surface");
    }

    Result Run(const std::vector<std::uint32_t>& messages, double per_second) override {
        result_ = {};
        std::vector<std::int64_t> sent(messages.size());
        sent_ = &sent;
        timing_ = per_second > 0;
        input_.Open();
        input_.Start();
        output_.Open();
        system_.Stream(0, messages, per_second, &sent);
        loop_.RunUntil([&] { return result_.handled + result_.lost >= messages.size(); });
        system_.Flush(0);
        input_.Close();
        output_.Close();
        loop_.Settle();
        return std::move(result_);
    }

    // The user-interface thread's share alone: HandleMidiEvent in a loop on this thread.
    double HandlerRate(const std::vector<std::uint32_t>& messages) {
        output_.Open();
        const auto begin = Clock::now();
        for (std::uint32_t m : messages) {
            HandleMidiEvent(core_, static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(m >> 8),
                            static_cast<std::uint8_t>(m >> 16));
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        output_.Close();
        return static_cast<double>(messages.size()) / seconds;
    }

  private:
    UiLoop& loop_;
    SurfacePorts system_;
    platform::NoWindowMessages windows_;  // LJ is not running
    Core core_;
    LjLink lj_{core_, windows_};
    TMidiInput input_{system_, loop_.Ui()};
    TMidiOutput output_{system_, loop_.Ui()};
    Result result_;
    std::vector<std::int64_t>* sent_ = nullptr;
    bool timing_ = false;
};

// The baseline: the port's callback posts each message straight to the user-interface
// thread, whose handler only counts it. Its queue has no bound, so it never loses.
class BarePath : public Path {
  public:
    explicit BarePath(UiLoop& loop) : loop_(loop) {
        target_ = loop_.Ui().CreateTarget([this](std::uint32_t, std::uintptr_t) {
            if (timing_) result_.latency_ns.push_back(NowNs() - (*sent_)[result_.handled]);
            ++result_.handled;
        });
    }

    Result Run(const std::vector<std::uint32_t>& messages, double per_second) override {
        result_ = {};
        std::vector<std::int64_t> sent(messages.size());
        sent_ = &sent;
        timing_ = per_second > 0;
        platform::MidiHandle handle = 0;
        system_.OpenInput(0, &BarePath::Callback, target_.get(), handle);
        system_.StartInput(handle);
        system_.Stream(0, messages, per_second, &sent);
        loop_.RunUntil([&] { return result_.handled >= messages.size(); });
        system_.ResetInput(handle);
        system_.CloseInput(handle);
        loop_.Settle();
        return std::move(result_);
    }

  private:
    static void Callback(void* target, platform::MidiNotice notice, std::uintptr_t message,
                         std::uintptr_t) noexcept {
        if (notice == platform::MidiNotice::Data)
            static_cast<platform::PostTarget*>(target)->Post(963, message);
    }

    UiLoop& loop_;
    SurfacePorts system_;
    std::unique_ptr<platform::PostTarget> target_;
    Result result_;
    std::vector<std::int64_t>* sent_ = nullptr;
    bool timing_ = false;
};

// The second baseline: the same ring of 1024 and the same wake-up, drained by a handler
// that only counts; what this loses is lost to stalls of the machine, not to our handler.
class BareRingPath : public Path {
  public:
    explicit BareRingPath(UiLoop& loop) : loop_(loop) {
        wake_ = loop_.Ui().CreateWake([this] {
            TRingItem item;
            while (ring_ && ring_->Peek(item)) {
                ring_->Remove();
                ++result_.handled;
            }
            if (ring_) result_.lost += ring_->TakeLost();
        });
    }

    Result Run(const std::vector<std::uint32_t>& messages, double per_second) override {
        result_ = {};
        ring_ = std::make_unique<TEventRing>(TEventRing::kDefaultCapacity);
        platform::MidiHandle handle = 0;
        system_.OpenInput(0, &BareRingPath::Callback, this, handle);
        system_.StartInput(handle);
        system_.Stream(0, messages, per_second);
        loop_.RunUntil([&] { return result_.handled + result_.lost >= messages.size(); });
        system_.ResetInput(handle);
        system_.CloseInput(handle);
        loop_.Settle();
        ring_.reset();
        return std::move(result_);
    }

  private:
    static void Callback(void* self, platform::MidiNotice notice, std::uintptr_t message,
                         std::uintptr_t) noexcept {
        auto* path = static_cast<BareRingPath*>(self);
        if (notice != platform::MidiNotice::Data) return;
        if (path->ring_->Put({0, static_cast<std::uint32_t>(message), nullptr}).wake)
            path->wake_->Raise();
    }

    UiLoop& loop_;
    SurfacePorts system_;
    std::unique_ptr<TEventRing> ring_;
    std::unique_ptr<platform::WakeTarget> wake_;
    Result result_;
};

double Percentile(std::vector<std::int64_t> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return static_cast<double>(values[index]) / 1000.0;  // microseconds
}

constexpr int kTrials = 3;

// The highest of `rates` (ascending) at which every trial, and every trial of every lower
// rate, lost nothing; 0 when the lowest rate lost. Stops at the first rate that loses.
double HighestRateWithoutLoss(const char* name, Path& path, const std::vector<double>& rates,
                              std::size_t count) {
    const auto messages = SurfaceMessages(count);
    double best = 0;
    std::printf("  %s:\n", name);
    for (double rate : rates) {
        bool clean = true;
        std::printf("    %7.0f msg/s, lost per trial:", rate);
        for (int trial = 0; trial < kTrials; ++trial) {
            const Result result = path.Run(messages, rate);
            std::printf(" %zu", result.lost);
            std::fflush(stdout);
            clean = clean && result.lost == 0 && result.handled == count;
        }
        std::printf("\n");
        if (!clean) break;
        best = rate;
    }
    return best;
}

double FloodRate(Path& path, std::size_t count, std::size_t& lost) {
    const auto messages = SurfaceMessages(count);
    const auto begin = Clock::now();
    const Result result = path.Run(messages, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    lost = result.lost;
    return static_cast<double>(result.handled) / seconds;
}

void Measure(UiLoop& loop) {
    std::printf("== Posting through the %s ==\n", loop.Name());
    BarePath bare(loop);
    BareRingPath bare_ring(loop);
    ProgramPath program(loop, TEventRing::kDefaultCapacity);
    ProgramPath program_large(loop, TEventRing::kMaxCapacity);
    constexpr std::size_t kRateMessages = 100000;
    const std::vector<double> rates = {10000, 30000, 100000, 200000};

    std::printf("HandleMidiEvent alone, on one thread: %.0f msg/s\n",
                program.HandlerRate(SurfaceMessages(kRateMessages)));

    // Latency: three rounds, bare and program in turn, so that a stall of the machine
    // hits one round rather than one path; the best round of each is compared.
    constexpr std::size_t kLatencyMessages = 5000;
    const auto messages = SurfaceMessages(kLatencyMessages);
    std::printf("Callback to handler at 1000 msg/s (%zu messages per round), median / p99 in us:\n",
                kLatencyMessages);
    bare.Run(SurfaceMessages(500), 1000);  // warm-up: threads, pages, caches
    program.Run(SurfaceMessages(500), 1000);
    double bare_median = 1e18, bare_p99 = 1e18, median = 1e18, p99 = 1e18;
    for (int round = 0; round < kTrials; ++round) {
        const Result b = bare.Run(messages, 1000);
        const Result p = program.Run(messages, 1000);
        const double bm = Percentile(b.latency_ns, 0.5), bp = Percentile(b.latency_ns, 0.99);
        const double pm = Percentile(p.latency_ns, 0.5), pp = Percentile(p.latency_ns, 0.99);
        std::printf("  round %d: bare %.1f / %.1f, program %.1f / %.1f (%zu lost)\n", round + 1, bm,
                    bp, pm, pp, p.lost);
        bare_median = std::min(bare_median, bm);
        bare_p99 = std::min(bare_p99, bp);
        median = std::min(median, pm);
        p99 = std::min(p99, pp);
    }
    std::printf("  best median: bare %.1f us, program %.1f us, ratio %.2f\n", bare_median, median,
                median / bare_median);
    std::printf("  best p99:    bare %.1f us, program %.1f us, ratio %.2f  [goal: under 1000 us]\n",
                bare_p99, p99, p99 / bare_p99);
    std::printf("Highest paced rate with no loss (%zu messages per trial):\n", kRateMessages);
    const double bare_rate = HighestRateWithoutLoss("bare hand-off", bare, rates, kRateMessages);
    const double ring_rate =
        HighestRateWithoutLoss("bare ring of 1024, counting only", bare_ring, rates, kRateMessages);
    const double program_rate =
        HighestRateWithoutLoss("program path, ring of 1024", program, rates, kRateMessages);
    const double large_rate =
        HighestRateWithoutLoss("program path, ring of 5461", program_large, rates, kRateMessages);
    const auto ratio = [&](double r) { return bare_rate > 0 ? r / bare_rate : 0.0; };
    std::printf(
        "  bare %.0f; bare ring of 1024: %.0f (ratio %.2f); program, ring of 1024: %.0f (ratio "
        "%.2f);\n"
        "  program, ring of 5461: %.0f (ratio %.2f)  [goal: 100000]\n",
        bare_rate, ring_rate, ratio(ring_rate), program_rate, ratio(program_rate), large_rate,
        ratio(large_rate));

    std::size_t bare_lost = 0, program_lost = 0;
    const double bare_flood = FloodRate(bare, kRateMessages, bare_lost);
    const double program_flood = FloodRate(program, kRateMessages, program_lost);
    std::printf(
        "Unpaced flood, handled: bare %.0f msg/s, program %.0f msg/s (%zu lost), ratio %.2f\n",
        bare_flood, program_flood, program_lost, program_flood / bare_flood);
}

}  // namespace
}  // namespace tessaro

int main(int argc, char** argv) {
    (void)argc, (void)argv;
#ifdef TESSARO_BENCH_QT
    // The program's own loop: Qt's, with the eventfd wake-up.
    QCoreApplication app(argc, argv);
    tessaro::QtLoop qt;
    tessaro::Measure(qt);
#else
    // The tests' queue looks for wake-ups once a millisecond: its latencies say little.
    tessaro::QueueLoop queue;
    tessaro::Measure(queue);
#endif
    return 0;
}
