// The Windows MIDI layer's failure paths. Under Wine the test prefix has no audio driver,
// so the system has no MIDI port at all; on a machine with ports these tests skip.
#include <gtest/gtest.h>

#include <string>

#include "midi/midi_errors.h"
#include "midi/midi_input.h"
#include "midi/midi_output.h"
#include "platform/uipost/test_ui_thread.h"
#include "platform/win32/win32_midi_system.h"

namespace tessaro::platform::win32 {
namespace {

namespace mr = midi_result;

// Each test builds its own system and UI thread; SetUp skips the whole fixture unless both port
// counts are zero.
class NoPortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (system.InputCount() != 0 || system.OutputCount() != 0)
            GTEST_SKIP() << "this system has MIDI ports";
    }
    // Reads through the input text table only, and fails the test if the system has no text for
    // the code.
    std::string Text(MidiResult code) {
        std::string text;
        EXPECT_TRUE(system.InputErrorText(code, text)) << code;
        return text;
    }
    Win32MidiSystem system;
    TestUiThread ui;
};

// Ignores every notice; it is passed only because an open needs a procedure.
void NoProc(void*, MidiNotice, std::uintptr_t, std::uintptr_t) noexcept {}

TEST_F(NoPortTest, OpeningOrNamingAMissingPortGivesBadDeviceId) {
    std::string name = "unchanged";
    // The handle is preset to a nonzero value, so the test proves that a failed open writes 0 into
    // it.
    MidiHandle handle = 99;
    EXPECT_EQ(system.InputName(0, name), mr::kBadDeviceId);
    EXPECT_EQ(system.OutputName(0, name), mr::kBadDeviceId);
    // Both failed name lookups leave the string untouched.
    EXPECT_EQ(name, "unchanged");
    EXPECT_EQ(system.OpenInput(0, NoProc, nullptr, handle), mr::kBadDeviceId);
    EXPECT_EQ(handle, 0u);
    handle = 99;
    EXPECT_NE(system.OpenOutput(-1, NoProc, nullptr, handle), mr::kOk);  // no mapper without ports
    EXPECT_EQ(handle, 0u);
}

TEST_F(NoPortTest, EveryCallOnAHandleThatIsNotOpenIsRefusedByTheSystem) {
    // A valid one-byte buffer, so each refusal below comes from the handle and not from the
    // buffer.
    SysexBuffer buffer;
    std::uint8_t byte = 0xF0;
    buffer.data = &byte;
    buffer.size = buffer.recorded = 1;
    // The zero handle and an arbitrary value that was never opened must both be refused with the
    // same code.
    for (MidiHandle handle : {MidiHandle{0}, MidiHandle{0x1234}}) {
        EXPECT_EQ(system.AddInputBuffer(handle, &buffer), mr::kInvalidHandle);
        EXPECT_EQ(system.StartInput(handle), mr::kInvalidHandle);
        EXPECT_EQ(system.ResetInput(handle), mr::kInvalidHandle);
        EXPECT_EQ(system.CloseInput(handle), mr::kInvalidHandle);
        EXPECT_EQ(system.SendShort(handle, 0x7F4990), mr::kInvalidHandle);
        EXPECT_EQ(system.SendLong(handle, &buffer), mr::kInvalidHandle);
        EXPECT_EQ(system.CloseOutput(handle), mr::kInvalidHandle);
    }
}

TEST_F(NoPortTest, ErrorTextsComeFromTheSystemAndUnknownCodesHaveNone) {
    std::string in, out;
    for (MidiResult code :
         {mr::kBadDeviceId, mr::kInvalidHandle, mr::kAllocated, mr::kStillPlaying}) {
        ASSERT_TRUE(system.InputErrorText(code, in)) << code;
        ASSERT_TRUE(system.OutputErrorText(code, out)) << code;
        EXPECT_FALSE(in.empty());
        EXPECT_FALSE(out.empty());
    }
    // Distinct codes must map to distinct texts, not one generic message.
    EXPECT_NE(Text(mr::kBadDeviceId), Text(mr::kInvalidHandle));
    // An unknown code returns false rather than an empty text.
    EXPECT_FALSE(system.InputErrorText(9999, in));
    EXPECT_FALSE(system.OutputErrorText(9999, out));
}

TEST_F(NoPortTest, TheInputComponentCannotBeMadeWithoutAPort) {
    try {
        TMidiInput input(system, ui);
        FAIL() << "constructed";
    } catch (const EMidiInputError& e) {
        EXPECT_STREQ(e.what(), "Invalid device ID");
    }
}

TEST_F(NoPortTest, TheOutputComponentFailsToOpenAndItsSendsRaiseTheSystemsText) {
    TMidiOutput output(system, ui);
    // With no port, even choosing device 0 throws.
    EXPECT_THROW(output.SetDeviceID(0), EmidioutputError);
    EXPECT_FALSE(output.Open());
    EXPECT_NE(output.Error(), mr::kOk);
    // Closing an output that never opened reports false instead of throwing.
    EXPECT_FALSE(output.Close());
    try {
        output.SendShort(176, 81, 64);
        FAIL() << "sent";
    } catch (const EmidioutputError& e) {
        // A short send raises the system's invalid-handle text, while SendEvent below raises the
        // component's own fixed text.
        EXPECT_EQ(e.what(), Text(mr::kInvalidHandle));
    }
    TMyMidiEvent event;
    event.Status = 144;
    try {
        output.SendEvent(event);
        FAIL() << "sent";
    } catch (const EmidioutputError& e) {
        EXPECT_STREQ(e.what(), "MIDI Output device not open");
    }
}

}  // namespace
}  // namespace tessaro::platform::win32
