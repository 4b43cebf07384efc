/*
 * Tests the core's MIDI handling over virtual ports. WiredCore routes the input's events into
 * HandleMidiEvent and sends the core's feedback through the output. The tests check that presses
 * come back as lights on port 0. They also check that SendMidi stays silent when not connected or
 * when output is disabled, and that it throws once the output is closed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "dispatch/feedback.h"
#include "dispatch/midiunit.h"
#include "midi/midi_input.h"
#include "midi/midi_output.h"
#include "tests/midi/midi_test_ports.h"
#include "tests/support/core_fixture.h"

namespace tessaro {
namespace {

using testing::Pack;

// The program's wiring: the input's handler drains into HandleMidiEvent and the core's
// feedback goes out through the output component.
struct WiredCore : testing::CoreFixture, testing::VirtualPorts {
    // midi_out and the input handler are set before the ports open. The output takes the input's
    // product name, so feedback is recorded on the port the test reads with SentShort(0).
    WiredCore() {
        core->midi_out = &output;
        // The handler drains every pending event, because one notification can stand for several
        // queued events.
        input.OnMidiInput = [this] {
            while (input.PendingCount() > 0) {
                auto e = input.TakeEvent();
                HandleMidiEvent(*core, e->Status, e->Data1, e->Data2);
            }
        };
        input.Open();
        input.Start();
        output.SetProductName(input.ProductName());
        output.Open();
    }
    TMidiInput input{system, ui};
    TMidiOutput output{system, ui};
};

TEST(MidiCore, APressComesBackAsTheButtonsLight) {
    WiredCore fx;
    fx.DefineButtons(2, 176, 73);
    fx.core->show.button(1, 1).glow = 1;
    fx.system.Send(0, Pack(176, 73, 127));
    fx.system.Send(0, Pack(176, 74, 0));
    // RunUntil pumps the UI thread until both light messages have been recorded. The labels then
    // show the last message, 176 - 74 - 0.
    ASSERT_TRUE(fx.ui.RunUntil([&] { return fx.system.SentShort(0).size() == 2; }));
    EXPECT_EQ(fx.system.SentShort(0),
              (std::vector<std::uint32_t>{Pack(176, 73, 127), Pack(176, 74, 0)}));
    EXPECT_EQ(fx.core->status.lbl_midi_received, "176 - 74 - 0");
    EXPECT_EQ(fx.core->status.lbl_midi_sent, "176 - 74 - 0");
}

struct GateCase {
    const char* name;
    bool connected, disableout;
};

class SendMidiThroughThePort : public ::testing::TestWithParam<GateCase> {};

// In both cases one gate is closed, so nothing may reach the port and the sent label stays empty.
TEST_P(SendMidiThroughThePort, StaysSilentUnlessConnectedAndEnabled) {
    WiredCore fx;
    fx.core->state.midi_connected = GetParam().connected;
    fx.core->settings.disableout = GetParam().disableout;
    SendMidi(*fx.core, 176, 83, 64);
    EXPECT_TRUE(fx.system.SentShort(0).empty());
    EXPECT_EQ(fx.core->status.lbl_midi_sent, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, SendMidiThroughThePort,
                         ::testing::Values(GateCase{"NotConnected", false, false},
                                           GateCase{"OutputDisabled", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The output is closed after wiring. The throw must come before the sent label is set, which is
// why lbl_midi_sent stays empty.
TEST(MidiCore, AFailedOutputRaisesOnFeedbackBeforeTheMonitor) {
    WiredCore fx;
    fx.output.Close();
    EXPECT_THROW(SendMidi(*fx.core, 176, 83, 64), EmidioutputError);
    EXPECT_EQ(fx.core->status.lbl_midi_sent, "");
}

}  // namespace
}  // namespace tessaro
