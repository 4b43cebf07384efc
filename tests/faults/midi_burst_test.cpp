// A burst from the surface while the user-interface thread is busy: the program's input
// component keeps every message of a 5,000-message burst (a whole bank of faders swept at
// once) instead of the component's default ring of 1024.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "app/midi_components.h"
#include "platform/midi/virtual_midi_system.h"
#include "platform/uipost/test_ui_thread.h"
#include "tests/support/packed_message.h"

namespace tessaro::testing {
namespace {

struct BurstTable {
    int messages;
    int lost;
};

class ProgramInputBurst : public ::testing::TestWithParam<BurstTable> {};

TEST_P(ProgramInputBurst, KeepsWhatItsRingHoldsInOrder) {
    platform::VirtualMidiSystem system;
    system.AddInput("Surface");
    platform::TestUiThread ui;
    MidiInputComponent input(system, ui);
    std::vector<std::uint32_t> handled;
    int lost = 0;
    input.SetOnMidiInput([&] {
        while (auto e = input.TakeEvent()) handled.push_back(Pack(e->status, e->data1, e->data2));
    });
    input.component().OnOverflow = [&] { ++lost; };
    input.Open();
    input.Start();

    std::vector<std::uint32_t> burst;
    for (int i = 0; i < GetParam().messages; ++i)
        burst.push_back(Pack(176, i % 128, i / 128 % 128));
    system.Stream(0, burst, 0);
    system.Flush(0);  // the whole burst is in before the user-interface thread looks
    ui.Drain();

    EXPECT_EQ(lost, GetParam().lost);
    // What the ring held, in order; then each lost fader's latest value, once.
    const std::size_t kept = burst.size() - static_cast<std::size_t>(GetParam().lost);
    std::vector<std::uint32_t> expected(burst.begin(), burst.begin() + kept);
    std::map<int, std::uint32_t> latest;
    for (std::size_t i = kept; i < burst.size(); ++i) latest[(burst[i] >> 8) & 0x7F] = burst[i];
    for (const auto& [data1, message] : latest) expected.push_back(message);
    EXPECT_EQ(handled, expected);
}

INSTANTIATE_TEST_SUITE_P(Bursts, ProgramInputBurst,
                         ::testing::Values(BurstTable{1025, 0}, BurstTable{5000, 0},
                                           BurstTable{5461, 0}, BurstTable{6000, 6000 - 5461}));

}  // namespace
}  // namespace tessaro::testing
