/*
 * Tests the MIDI feedback path. SendMidi goes out only when MIDI is connected, the input component
 * exists and output is not disabled. Each sent message is written to the monitor label as "status
 * - data1 - data2" and added to a history that keeps the last 29 lines. The LED and fader
 * refreshes walk the defined controls in order, use the record that applies on the current page,
 * and stop at a send that throws.
 */
#include "dispatch/feedback.h"

#include <gtest/gtest.h>

#include "tests/support/core_fixture.h"

namespace tessaro {
namespace {

using testing::CoreFixture;
using testing::ShortMessage;

// One gate row: the three conditions and whether the message should leave.
struct GateCase {
    const char* name;
    bool connected, input_created, disableout, sends;
};

class SendMidiGateTest : public ::testing::TestWithParam<GateCase> {};

TEST_P(SendMidiGateTest, SendsOnlyWhenAllowed) {
    CoreFixture fx;
    fx.core->state.midi_connected = GetParam().connected;
    fx.core->state.midi_input_created = GetParam().input_created;
    fx.core->settings.disableout = GetParam().disableout;
    fx.core->status.lbl_midi_sent = "before";
    SendMidi(*fx.core, 176, 81, 64);
    EXPECT_EQ(fx.midi.sent.size(), GetParam().sends ? 1u : 0u);
    EXPECT_EQ(fx.core->status.lbl_midi_sent, GetParam().sends ? "176 - 81 - 64" : "before");
    EXPECT_EQ(fx.core->status.output_history.size(), GetParam().sends ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SendMidiGateTest,
                         ::testing::Values(GateCase{"Allowed", true, true, false, true},
                                           GateCase{"NotConnected", false, true, false, false},
                                           GateCase{"NoInputComponent", true, false, false, false},
                                           GateCase{"OutputDisabled", true, true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Forty sends numbered 0 to 39 keep only 11 to 39, so the oldest line kept is 11.
TEST(Feedback, OutputHistoryKeepsTheLast29) {
    CoreFixture fx;
    for (int i = 0; i < 40; ++i) SendMidi(*fx.core, 176, static_cast<std::uint8_t>(i), 1);
    ASSERT_EQ(fx.core->status.output_history.size(), 29u);
    EXPECT_EQ(fx.core->status.output_history.lines().front(), "176 - 11 - 1");
}

// Sends the first `good` messages, then raises on every further one; counts every attempt.
class FailingAfter : public ShortMessageOutput {
  public:
    explicit FailingAfter(int good) : good_(good) {}
    void SendShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override {
        // The attempt is counted before the check, so the failing attempt is counted too.
        ++attempts;
        if (attempts > good_) throw std::runtime_error("invalid handle");
        sent.push_back({status, data1, data2});
    }
    std::vector<ShortMessage> sent;
    int attempts = 0;

  private:
    int good_;
};

// One good send, then a throw: the exception ends the refresh at button 2, and only button 1's
// message reaches the monitor and the history.
TEST(Feedback, AFailedSendLeavesBeforeTheMonitorAndStopsARefresh) {
    CoreFixture fx;
    fx.DefineButtons(4);
    FailingAfter output(1);
    fx.core->midi_out = &output;
    EXPECT_THROW(RefreshButtonLeds(*fx.core), std::runtime_error);
    EXPECT_EQ(output.attempts, 2) << "the buttons after the failed one are skipped";
    EXPECT_EQ(output.sent, (std::vector<ShortMessage>{{176, 73, 0}}));
    // Only the message that went out reached the monitor and the history.
    EXPECT_EQ(fx.core->status.lbl_midi_sent, "176 - 73 - 0");
    EXPECT_EQ(fx.core->status.output_history.size(), 1u);
}

// Button 1 ignores pages, so page 9 uses its page 1 record and lights it. Button 2 reads its page
// 9 record, which is unlit. Only the low byte of each slot value is sent.
TEST(Feedback, LightsUseTheApplicableRecordAndTheSlotsLowBytes) {
    CoreFixture fx;
    fx.DefineButtons(2);
    fx.core->device.button(2) = {0x190, 0x14A, {}};  // above 255: low bytes 144, 74
    fx.core->show.button(1, 1).ignorepage = 1;
    fx.core->show.button(1, 1).glow = 1;
    fx.core->show.button(1, 2).glow = 1;  // page 1 only; button 2 follows the page
    fx.core->state.current_page = 9;
    RefreshButtonLeds(*fx.core);
    EXPECT_EQ(fx.midi.sent, (std::vector<ShortMessage>{{176, 73, 127}, {144, 74, 0}}));
}

// Faders 1 to 8 sit on controllers 81 to 88, so the eighth sends 88 with page 3's position 80.
TEST(Feedback, FaderPositionsComeFromTheCurrentPage) {
    CoreFixture fx;
    fx.DefineFaders(8);
    for (int f = 1; f <= 8; ++f) fx.core->show.fader(3, f).position = f * 10;
    fx.core->state.current_page = 3;
    RefreshFaderPositions(*fx.core);
    ASSERT_EQ(fx.midi.sent.size(), 8u);
    EXPECT_EQ(fx.midi.sent[7], (ShortMessage{176, 88, 80}));
}

// A button count of 1 defines no button, so neither refresh sends anything.
TEST(Feedback, NothingDefinedSendsNothing) {
    CoreFixture fx;
    fx.core->device.buttons.count = 1;
    RefreshButtonLeds(*fx.core);
    RefreshFaderPositions(*fx.core);
    EXPECT_TRUE(fx.midi.sent.empty());
}

}  // namespace
}  // namespace tessaro
