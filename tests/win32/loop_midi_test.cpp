// The Windows MIDI layer with a surface on the other end: the loop driver
// (tools/loop-midi-win) offers one input and one output port, and this program plays the
// surface through the driver's far end. winmm takes its ports once per process, so the
// far end lives as long as the process and is made before the first MIDI call.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "midi/event_ring.h"
#include "midi/midi_errors.h"
#include "midi/midi_input.h"
#include "midi/midi_output.h"
#include "platform/uipost/test_ui_thread.h"
#include "platform/win32/win32_midi_system.h"
#include "tests/win32/loop_midi_far_end.h"

namespace tessaro::platform::win32 {
namespace {

using namespace std::chrono_literals;
using testing::LoopMidiFarEnd;
namespace mr = midi_result;
using Bytes = std::vector<std::uint8_t>;

constexpr char kPortName[] = "Loop surface";

LoopMidiFarEnd& FarEnd() {
    static LoopMidiFarEnd far_end(kPortName);
    return far_end;
}

struct Event {
    std::uint8_t status, data1, data2;
    bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Event& e) {
    return out << int{e.status} << "," << int{e.data1} << "," << int{e.data2};
}

class LoopMidi : public ::testing::Test {
  protected:
    void SetUp() override {
        far_end = &FarEnd();
        ASSERT_TRUE(far_end->listening());
        far_end->PlugIn();
        far_end->ClearReceived();
        ASSERT_EQ(system.InputCount(), 1u) << "the loop driver is not installed";
        ASSERT_EQ(system.OutputCount(), 1u);
    }

    // The input on the loop port, as the program makes it, taking every event it hands out.
    std::unique_ptr<TMidiInput> OpenInput(std::uint16_t sysex_size = 4096,
                                          std::uint16_t sysex_count = 16) {
        auto input = std::make_unique<TMidiInput>(system, ui);
        input->SetProductName(kPortName);
        input->SetCapacity(TEventRing::kMaxCapacity);
        input->SetSysexBufferSize(sysex_size);
        input->SetSysexBufferCount(sysex_count);
        input->OnMidiInput = [this, in = input.get()] {
            while (auto event = in->TakeEvent()) {
                if (event->Status == 240) {
                    sysex.push_back(event->SysexData);
                } else {
                    events.push_back({event->Status, event->Data1, event->Data2});
                }
                timestamps.push_back(event->Timestamp);
            }
        };
        input->OnOverflow = [this] { ++overflows; };
        input->Open();
        EXPECT_TRUE(input->IsOpen()) << input->ErrorText(input->Error());
        input->Start();
        return input;
    }

    std::unique_ptr<TMidiOutput> OpenOutput() {
        auto output = std::make_unique<TMidiOutput>(system, ui);
        output->SetProductName(kPortName);
        EXPECT_TRUE(output->Open()) << output->ErrorText(output->Error());
        return output;
    }

    bool Received(std::size_t short_events, std::size_t sysex_blocks = 0) {
        return ui.RunUntil(
            [&] { return events.size() >= short_events && sysex.size() >= sysex_blocks; }, 60s);
    }

    LoopMidiFarEnd* far_end = nullptr;
    Win32MidiSystem system;
    TestUiThread ui;
    std::vector<Event> events;
    std::vector<Bytes> sysex;
    std::vector<std::uint32_t> timestamps;
    int overflows = 0;
};

TEST_F(LoopMidi, ShortMessagesArriveInOrderThroughRunningStatusAndRealTimeBytes) {
    auto input = OpenInput();
    // Blocks of messages under one status byte each; real-time bytes fall between
    // messages and between the two data bytes of one, and leave the running status alone.
    Bytes bytes;
    std::vector<Event> want;
    int n = 0;
    for (std::uint8_t status : {0x90, 0xB3, 0xC5, 0xE0, 0x80, 0xD2, 0x9F}) {
        bytes.push_back(status);
        const bool two = (status & 0xF0) != 0xC0 && (status & 0xF0) != 0xD0;
        for (int i = 0; i < 100; ++i, ++n) {
            const auto d1 = static_cast<std::uint8_t>(n % 128);
            const auto d2 = static_cast<std::uint8_t>((n * 7) % 128);
            if (n % 11 == 0) {
                bytes.push_back(0xFA);  // start: real time, handed on
                want.push_back({0xFA, 0, 0});
            }
            if (n % 13 == 0) bytes.push_back(0xFE);  // active sensing: the program drops it
            bytes.push_back(d1);
            if (two) {
                if (n % 7 == 0) bytes.push_back(0xF8);  // clock: dropped too
                bytes.push_back(d2);
            }
            want.push_back({status, d1, two ? d2 : std::uint8_t{0}});
        }
    }
    ASSERT_TRUE(far_end->Play(bytes));
    ASSERT_TRUE(Received(want.size()));
    EXPECT_EQ(events, want);
    EXPECT_TRUE(std::is_sorted(timestamps.begin(), timestamps.end()));
    EXPECT_EQ(overflows, 0);

    // The other way: every message reaches the surface whole and in order.
    auto output = OpenOutput();
    Bytes sent;
    for (int i = 0; i < 300; ++i) {
        const auto status = static_cast<std::uint8_t>(i % 2 == 0 ? 0x90 : 0xB0);
        const auto d1 = static_cast<std::uint8_t>(i % 128), d2 = static_cast<std::uint8_t>(i / 3);
        output->SendShort(status, d1, d2);
        sent.insert(sent.end(), {status, d1, d2});
    }
    output->SendShort(0xC4, 9, 0);  // one data byte
    sent.insert(sent.end(), {0xC4, 9});
    ASSERT_TRUE(far_end->WaitReceived(sent.size()));
    EXPECT_EQ(far_end->Received(), sent);
    input->Close();
    EXPECT_TRUE(output->Close());
}

Bytes SysexMessage(int length, int seed) {
    Bytes message{0xF0};
    for (int i = 0; i + 2 < length; ++i)
        message.push_back(static_cast<std::uint8_t>((i + seed) % 128));
    message.push_back(0xF7);
    return message;
}

TEST_F(LoopMidi, SystemExclusiveLongerThanABufferComesInPiecesAndTheBuffersAreLentAgain) {
    constexpr int kSize = 64;
    auto input = OpenInput(kSize, 4);
    // Twenty buffers' worth through four lent ones: each comes back and is lent again.
    for (int round = 0; round < 5; ++round) {
        const Bytes message = SysexMessage(3 * kSize + 8, round);
        const std::size_t before = sysex.size();
        ASSERT_TRUE(far_end->Play(message));
        ASSERT_TRUE(far_end->Play({0x90, 60, static_cast<std::uint8_t>(round + 1)}));
        ASSERT_TRUE(Received(static_cast<std::size_t>(round) + 1, before + 4)) << "round " << round;
        Bytes joined;
        for (std::size_t i = before; i < sysex.size(); ++i) {
            EXPECT_EQ(sysex[i].size(), i + 1 < sysex.size() ? std::size_t{kSize} : 8u);
            joined.insert(joined.end(), sysex[i].begin(), sysex[i].end());
        }
        EXPECT_EQ(joined, message) << "round " << round;
        EXPECT_EQ(events.back(), (Event{0x90, 60, static_cast<std::uint8_t>(round + 1)}));
    }
    EXPECT_EQ(sysex.size(), 20u);
    // A message cut short by a status byte still hands back what came.
    const std::size_t before = sysex.size();
    ASSERT_TRUE(far_end->Play({0xF0, 1, 2, 3, 0x91, 5, 6}));
    ASSERT_TRUE(Received(6, before + 1));
    EXPECT_EQ(sysex.back(), (Bytes{0xF0, 1, 2, 3}));
    EXPECT_EQ(events.back(), (Event{0x91, 5, 6}));
    // The driver gives every lent buffer back at the reset: the close is not refused.
    EXPECT_NO_THROW(input->Close());
    EXPECT_FALSE(input->IsOpen());

    // Out: a block longer than any buffer goes whole, and the system reports it sent.
    auto output = OpenOutput();
    int done = 0;
    output->Onmidioutput = [&] { ++done; };
    const Bytes block = SysexMessage(1000, 3);
    output->SendLong(block.data(), static_cast<std::uint16_t>(block.size()));
    output->SendShort(0x80, 60, 0);
    Bytes want = block;
    want.insert(want.end(), {0x80, 60, 0});
    ASSERT_TRUE(far_end->WaitReceived(want.size()));
    EXPECT_EQ(far_end->Received(), want);
    EXPECT_TRUE(ui.RunUntil([&] { return done == 1; }, 30s));
    EXPECT_TRUE(output->Close());
}

TEST_F(LoopMidi, ABurstOfFiveThousandMessagesWhileTheUserInterfaceThreadIsBusyLosesNothing) {
    constexpr int kBurst = 5000;
    auto input = OpenInput();
    Bytes bytes{0xB0};
    for (int i = 0; i < kBurst; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i % 128));
        bytes.push_back(static_cast<std::uint8_t>(i / 128));
    }
    ASSERT_TRUE(far_end->Play(bytes));
    // The user-interface thread is busy: nothing is taken until the whole burst is queued.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (input->PendingCount() < kBurst && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(input->PendingCount(), kBurst);
    ASSERT_TRUE(Received(kBurst));
    ASSERT_EQ(events.size(), std::size_t{kBurst});
    for (int i = 0; i < kBurst; ++i) {
        ASSERT_EQ(events[i], (Event{0xB0, static_cast<std::uint8_t>(i % 128),
                                    static_cast<std::uint8_t>(i / 128)}))
            << "message " << i;
    }
    EXPECT_EQ(overflows, 0);
    input->Close();
}

// Plays `chunk` to the input over and over, on its own thread, until it goes.
class Stream {
  public:
    Stream(LoopMidiFarEnd& far_end, Bytes chunk)
        : thread_([this, &far_end, chunk = std::move(chunk)] {
              while (!stop_) far_end.Play(chunk, 50ms);
          }) {}
    ~Stream() {
        stop_ = true;
        thread_.join();
    }

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(LoopMidi, ThePortClosesWhileDataFlowsWithoutHangingOrLosingItsBuffers) {
    {
        // The surface plays on without pause: notes, and system-exclusive messages longer
        // than the two buffers lent, so that buffers are out when each close comes.
        Bytes chunk{0x90};
        for (int i = 0; i < 200; ++i)
            chunk.insert(chunk.end(), {60, static_cast<std::uint8_t>(i % 128)});
        const Bytes message = SysexMessage(100, 1);
        chunk.insert(chunk.end(), message.begin(), message.end());
        Stream stream(*far_end, chunk);
        for (int cycle = 0; cycle < 20; ++cycle) {
            events.clear();
            auto input = OpenInput(32, 2);
            ASSERT_TRUE(input->IsOpen()) << "cycle " << cycle;
            ASSERT_TRUE(Received(50)) << "cycle " << cycle;
            EXPECT_NO_THROW(input->Close()) << "cycle " << cycle;
            // Whatever the driver still reports after the close reaches no one.
            ui.Drain();
            EXPECT_EQ(input->PendingCount(), 0);
            if (cycle % 2 == 1) input.reset();  // and the component may go at once
        }
    }
    EXPECT_GE(far_end->InputConnections(), 20);

    // Out: a block still on the wire when the port closes comes back, and the port closes.
    for (int cycle = 0; cycle < 3; ++cycle) {
        auto output = OpenOutput();
        int done = 0;
        output->Onmidioutput = [&] { ++done; };
        const Bytes block = SysexMessage(2000, cycle);  // about 0.6 s at the wire's speed
        output->SendLong(block.data(), static_cast<std::uint16_t>(block.size()));
        bool closed = false;
        EXPECT_NO_THROW(closed = output->Close()) << "cycle " << cycle;
        EXPECT_TRUE(closed);
        EXPECT_TRUE(ui.RunUntil([&] { return done == 1; }, 30s)) << "the block never came back";
        EXPECT_TRUE(ui.RunUntil([&] { return far_end->OpenOutputs() == 0; }, 30s))
            << "the port stayed open";
    }
}

TEST_F(LoopMidi, ASurfaceUnpluggedFailsTheSendsWithTheSystemsTextAndOpensNoMore) {
    auto input = OpenInput();
    auto output = OpenOutput();
    ASSERT_TRUE(far_end->Play({0x90, 60, 127}));
    ASSERT_TRUE(Received(1));
    output->SendShort(0x90, 60, 127);
    ASSERT_TRUE(far_end->WaitReceived(3));

    far_end->Unplug();
    // Feedback to the surface fails with the system's own text, which the program shows.
    const std::string gone = output->ErrorText(mr::kNoDriver);
    EXPECT_NE(gone, kErrorOutOfRange);
    std::string raised;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (raised.empty() && std::chrono::steady_clock::now() < deadline) {
        try {
            output->SendShort(0xB0, 1, 2);
            std::this_thread::sleep_for(10ms);
        } catch (const EmidioutputError& e) {
            raised = e.what();
        }
    }
    EXPECT_EQ(raised, gone);
    EXPECT_EQ(output->Error(), mr::kNoDriver);
    std::cerr << "a send to an unplugged surface raises \"" << raised << "\"\n";
    // Both ports close at once, and the input never hands out anything more.
    EXPECT_NO_THROW(input->Close());
    EXPECT_TRUE(output->Close());
    EXPECT_EQ(events.size(), 1u);

    // Taking it up again fails while it is away, and works once it is back.
    auto again = std::make_unique<TMidiInput>(system, ui);
    again->SetProductName(kPortName);
    again->Open();
    EXPECT_FALSE(again->IsOpen());
    EXPECT_EQ(again->Error(), mr::kNoDriver);
    EXPECT_FALSE(output->Open());
    EXPECT_EQ(output->Error(), mr::kNoDriver);

    far_end->PlugIn();
    events.clear();
    input = OpenInput();
    ASSERT_TRUE(input->IsOpen());
    ASSERT_TRUE(far_end->Play({0x80, 60, 0}));
    ASSERT_TRUE(Received(1));
    EXPECT_EQ(events.front(), (Event{0x80, 60, 0}));
    input->Close();
}

}  // namespace
}  // namespace tessaro::platform::win32
