// A flood of 100,000 MIDI messages from the virtual MIDI system through TMidiInput and the
// drain into HandleMidiEvent: nothing crashes, a message is lost only when the ring is full,
// and every message is accounted for as handled or lost.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dispatch/midiunit.h"
#include "midi/midi_input.h"
#include "platform/midi/virtual_midi_system.h"
#include "platform/uipost/test_ui_thread.h"
#include "tests/support/core_fixture.h"
#include "tests/support/packed_message.h"

namespace tessaro::testing {
namespace {

constexpr int kFlood = 100000;
constexpr int kButtons = 64;

// Presses and releases over 64 buttons, then a last press of button 1.
std::vector<std::uint32_t> Flood() {
    std::vector<std::uint32_t> m;
    m.reserve(kFlood);
    for (int i = 0; i < kFlood; ++i)
        m.push_back(Pack(144, 60 + i % kButtons, (i / kButtons) % 2 == 0 ? 127 : 0));
    return m;
}

struct OnePort {
    OnePort() { system.AddInput("Surface"); }
    platform::VirtualMidiSystem system;
    platform::TestUiThread ui;
};

struct Flooded : CoreFixture, OnePort {
    Flooded() {
        DefineButtons(kButtons, 144, 60);
        for (int b = 1; b <= kButtons; ++b) core->show.button(1, b).glow = 1;
        input.OnMidiInput = [this] {  // MidiInput1MidiInput
            while (input.PendingCount() > 0) {
                auto e = input.TakeEvent();
                handled.push_back(Pack(e->Status, e->Data1, e->Data2));
                HandleMidiEvent(*core, e->Status, e->Data1, e->Data2);
            }
        };
        input.OnOverflow = [this] { ++lost; };
        input.Open();
        input.Start();
    }
    int Accounted() const { return static_cast<int>(handled.size()) + lost; }

    TMidiInput input{system, ui};
    std::vector<std::uint32_t> handled;
    int lost = 0;
};

TEST(MidiFlood, AUserInterfaceThreadThatKeepsUpLosesNothing) {
    Flooded fx;
    const auto flood = Flood();
    // The drain runs whenever the port has delivered less than a ring's worth.
    const std::size_t step = fx.input.Capacity() / 2;
    for (std::size_t at = 0; at < flood.size(); at += step) {
        const std::size_t end = std::min(flood.size(), at + step);
        fx.system.Stream(0, {flood.begin() + at, flood.begin() + end}, 0);
        fx.system.Flush(0);
        fx.ui.Drain();
    }
    EXPECT_EQ(fx.lost, 0);
    EXPECT_EQ(fx.handled, flood);
    EXPECT_EQ(fx.midi.sent.size(), static_cast<std::size_t>(kFlood));  // one light per message
    EXPECT_EQ(fx.core->status.lbl_midi_received, "144 - 91 - 127");
    EXPECT_EQ(fx.system.Dropped(0), 0u);
}

TEST(MidiFlood, AUserInterfaceThreadHeldBusyLosesOnlyWhatTheFullRingCannotHold) {
    Flooded fx;
    const auto flood = Flood();
    fx.system.Stream(0, flood, 0);
    fx.system.Flush(0);  // all delivered while the user-interface thread did nothing
    EXPECT_EQ(fx.input.PendingCount(), fx.input.Capacity());
    fx.ui.Drain();
    EXPECT_EQ(fx.Accounted(), kFlood);
    EXPECT_EQ(fx.lost, kFlood - fx.input.Capacity());
    // What was kept is the oldest part, in order.
    ASSERT_EQ(fx.handled.size(), fx.input.Capacity());
    EXPECT_TRUE(std::equal(fx.handled.begin(), fx.handled.end(), flood.begin()));

    // The queue works on after the loss.
    fx.system.Send(0, Pack(144, 60, 127));
    ASSERT_TRUE(fx.ui.RunUntil([&] { return fx.Accounted() == kFlood + 1; }));
    EXPECT_EQ(fx.handled.back(), Pack(144, 60, 127));
}

TEST(MidiFlood, AConcurrentDrainAccountsForEveryMessage) {
    Flooded fx;
    const auto flood = Flood();
    fx.system.Stream(0, flood, 0);  // from the port's thread while this thread drains
    ASSERT_TRUE(fx.ui.RunUntil([&] { return fx.Accounted() == kFlood; }, std::chrono::minutes(2)));
    EXPECT_EQ(fx.input.PendingCount(), 0);
    // Whatever was handled came in order, and a loss happened only with a full ring.
    std::size_t at = 0;
    for (std::uint32_t m : fx.handled) {
        while (at < flood.size() && flood[at] != m) ++at;
        ASSERT_LT(at, flood.size()) << "an event out of order or never sent";
        ++at;
    }
    if (fx.lost == 0) EXPECT_EQ(fx.handled, flood);
    RecordProperty("lost", fx.lost);
}

}  // namespace
}  // namespace tessaro::testing
