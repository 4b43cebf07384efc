/*
 * Tests TMidiOutput on the same virtual ports. Unlike the input, it selects no port by name until
 * one is written, yet Open still opens port 0, and the mapper's name selects number -1. Short
 * messages are packed into one value before being sent; sysex events go out as long blocks, and
 * Onmidioutput reports each one later on the user-interface thread. A refused write leaves the
 * selection as it was.
 */
#include "midi/midi_output.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/midi/midi_test_ports.h"

namespace tessaro {
namespace {

using testing::VirtualPorts;

// Catches only EmidioutputError and returns its text, or "(no error)" when nothing is raised; any
// other exception escapes and fails the test.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EmidioutputError& e) {
        return e.what();
    }
    return "(no error)";
}

// The number reads 0 while the name is empty: no port has been chosen yet.
TEST(MidiOutput, SelectsNoPortUntilOneIsWritten) {
    VirtualPorts ports;
    TMidiOutput output(ports.system, ports.ui);
    EXPECT_EQ(output.DeviceCount(), 2);
    EXPECT_EQ(output.DeviceID(), 0);
    EXPECT_EQ(output.ProductName(), "");
    EXPECT_FALSE(output.IsOpen());
}

TEST(MidiOutput, SelectsByNameIncludingTheMapper) {
    VirtualPorts ports;
    TMidiOutput output(ports.system, ports.ui);
    output.SetProductName("Surface B");
    EXPECT_EQ(output.DeviceID(), 1);
    output.SetProductName(platform::VirtualMidiSystem::kMapperName);
    EXPECT_EQ(output.DeviceID(), -1);
    output.SetDeviceID(0);
    EXPECT_EQ(output.ProductName(), "Surface A");
    EXPECT_EQ(ErrorOf([&] { output.SetProductName("Nowhere"); }),
              "MIDI output Device Nowhere not installed");
    EXPECT_EQ(ErrorOf([&] { output.SetDeviceID(2); }), "Invalid device ID");
    EXPECT_EQ(output.ProductName(), "Surface A");
}

TEST(MidiOutput, PortWritesWhileOpenAreRefused) {
    VirtualPorts ports;
    TMidiOutput output(ports.system, ports.ui);
    output.SetProductName("Surface A");
    ASSERT_TRUE(output.Open());
    EXPECT_EQ(ErrorOf([&] { output.SetDeviceID(1); }), "Change to DeviceID while device was open");
    EXPECT_EQ(ErrorOf([&] { output.SetProductName("Surface B"); }),
              "Change to ProductName while device was open");
    EXPECT_TRUE(output.IsOpen());
    EXPECT_EQ(output.DeviceID(), 0);
}

// Status goes in the low byte, then Data1, then Data2: 176 | 81 << 8 | 64 << 16 is 0xB0 + 0x5100 +
// 0x400000, or 4215216, and 144, 1, 127 gives 0x7F0190.
TEST(MidiOutput, SendShortPacksStatusAndDataIntoOneValue) {
    VirtualPorts ports;
    TMidiOutput output(ports.system, ports.ui);
    ASSERT_TRUE(output.Open());
    output.SendShort(176, 81, 64);
    output.SendEvent(TMyMidiEvent{144, 1, 127, 0, 0, {}});
    EXPECT_EQ(ports.system.SentShort(0), (std::vector<std::uint32_t>{4215216, 0x7F0190}));
}

// On a closed port, SendEvent raises its own text. SendShort instead gets kInvalidHandle from the
// system, raises the system's text for it and keeps the code in Error. Neither one sends anything.
TEST(MidiOutput, AClosedPortRaisesForEventsAndTheSystemTextForShortMessages) {
    VirtualPorts ports;
    TMidiOutput output(ports.system, ports.ui);
    EXPECT_EQ(ErrorOf([&] {
                  output.SendEvent(TMyMidiEvent{176, 81, 64, 0, 0, {}});
              }),
              "MIDI Output device not open");
    std::string invalid_handle;
    ASSERT_TRUE(
        ports.system.OutputErrorText(platform::midi_result::kInvalidHandle, invalid_handle));
    EXPECT_EQ(ErrorOf([&] { output.SendShort(176, 81, 64); }), invalid_handle);
    EXPECT_EQ(output.Error(), platform::midi_result::kInvalidHandle);
    EXPECT_TRUE(ports.system.SentShort(0).empty());
}

// Close returns true only when it actually closed a port.
TEST(MidiOutput, CloseReportsWhetherItWasOpen) {
    VirtualPorts ports;
    TMidiOutput output(ports.system, ports.ui);
    ASSERT_TRUE(output.Open());
    EXPECT_TRUE(output.Close());
    EXPECT_FALSE(output.Close());
    EXPECT_FALSE(output.IsOpen());
    // Closed for real: the next send finds no port.
    EXPECT_THROW(output.SendShort(176, 1, 1), EmidioutputError);
}

TEST(MidiOutput, APortHeldElsewhereFailsToOpenWithoutRaising) {
    VirtualPorts ports;
    ports.system.SetOutputHeld(0, true);
    TMidiOutput output(ports.system, ports.ui);
    EXPECT_FALSE(output.Open());
    EXPECT_FALSE(output.IsOpen());
    EXPECT_EQ(output.Error(), platform::midi_result::kAllocated);
}

// The block is sent at once, but the handler runs only when the user-interface thread is drained.
TEST(MidiOutput, ASentSysexBlockIsReleasedAndReportedOnTheUserInterfaceThread) {
    VirtualPorts ports;
    TMidiOutput output(ports.system, ports.ui);
    int sent = 0;
    output.Onmidioutput = [&] { ++sent; };
    ASSERT_TRUE(output.Open());
    TMyMidiEvent event{240, 0, 0, 0, 4, {0xF0, 0x7E, 0x06, 0xF7}};
    output.SendEvent(event);
    EXPECT_EQ(ports.system.SentLong(0),
              (std::vector<std::vector<std::uint8_t>>{{0xF0, 0x7E, 0x06, 0xF7}}));
    EXPECT_EQ(sent, 0);
    ports.ui.Drain();
    EXPECT_EQ(sent, 1);
}

TEST(MidiOutput, ErrorTextFallsBackForUnknownCodes) {
    VirtualPorts ports;
    TMidiOutput output(ports.system, ports.ui);
    EXPECT_EQ(output.ErrorText(777), "Specified error number is out of range");
}

}  // namespace
}  // namespace tessaro
