/*
 * Tests TMidiInput against a virtual MIDI system with two input ports and a test user-interface
 * thread that runs posted wake-ups only when it is drained or run. A message sent on a port is
 * handed to the component on that port's thread; the component queues it in a ring and posts a
 * wake-up, and OnMidiInput then runs on the user-interface thread, where it takes events with
 * TakeEvent. Port settings must be chosen before Open, and nothing arrives before Start. The tests
 * cover selection and its refusals, ring overflow and OnOverflow, filtering, the sysex buffers
 * lent to the system, Close and reopening, and capacity limits.
 */
#include "midi/midi_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/midi/midi_test_ports.h"

namespace tessaro {
namespace {

using platform::MidiNotice;
using testing::Pack;
using testing::VirtualPorts;

// An open, started input on port 0 ("Surface A").
struct InputFixture : VirtualPorts {
    // Open comes before Start; a port that is opened but not started queues nothing (see
    // NothingArrivesBeforeStart).
    InputFixture() {
        input.Open();
        input.Start();
    }
    // Delivers from the port's thread while the user-interface thread is busy elsewhere.
    void Deliver(const std::vector<std::uint32_t>& messages) {
        // Flush makes the test wait until port 0 has handed every message to the component, while
        // no wake-up has run yet, because ui is not drained here.
        for (std::uint32_t m : messages) system.Send(0, m);
        system.Flush(0);
    }
    // Takes events straight from the ring without running any handler, and packs each one back
    // into one value so that a whole sequence compares in one check; a null TakeEvent means the
    // ring is empty.
    std::vector<std::uint32_t> TakeAll() {
        std::vector<std::uint32_t> taken;
        while (auto e = input.TakeEvent()) taken.push_back(Pack(e->Status, e->Data1, e->Data2));
        return taken;
    }
    // Declared in the derived class, so the base's system and ui already exist when input is built
    // from them.
    TMidiInput input{system, ui};
};

// With no input port at all, the default selection of port 0 cannot be made, and the constructor
// raises the same text as an out-of-range number.
TEST(MidiInput, WithoutAnyInputPortConstructionFails) {
    platform::VirtualMidiSystem empty;
    platform::TestUiThread ui;
    try {
        TMidiInput input(empty, ui);
        FAIL() << "constructed";
    } catch (const EMidiInputError& e) {
        EXPECT_STREQ(e.what(), "Invalid device ID");
    }
}

// Defaults are port 0, a 1024-event ring and 16 sysex buffers of 4096 bytes each. Name and number
// stay in step: setting either one updates the other.
TEST(MidiInput, StartsOnPortZeroAndSelectsByNameOrNumber) {
    VirtualPorts ports;
    TMidiInput input(ports.system, ports.ui);
    EXPECT_EQ(input.DeviceCount(), 2);
    EXPECT_EQ(input.DeviceID(), 0);
    EXPECT_EQ(input.ProductName(), "Surface A");
    EXPECT_EQ(input.Capacity(), 1024);
    EXPECT_EQ(input.SysexBufferSize(), 4096);
    EXPECT_EQ(input.SysexBufferCount(), 16);
    EXPECT_FALSE(input.SysexOnly());
    input.SetProductName("Surface B");
    EXPECT_EQ(input.DeviceID(), 1);
    input.SetDeviceID(0);
    EXPECT_EQ(input.ProductName(), "Surface A");
}

// Both ports carry traffic, but only the message on port 1 is queued, so the name chosen before
// Open decides which port is read.
TEST(MidiInput, ReceivesFromThePortItSelected) {
    VirtualPorts ports;
    TMidiInput input(ports.system, ports.ui);
    input.SetProductName("Surface B");
    input.Open();
    input.Start();
    ports.system.Send(0, Pack(176, 1, 1));
    ports.system.Send(1, Pack(176, 2, 2));
    ports.system.Flush(0);
    ports.system.Flush(1);
    auto event = input.TakeEvent();
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(Pack(event->Status, event->Data1, event->Data2), Pack(176, 2, 2));
    EXPECT_EQ(input.TakeEvent(), nullptr);
}

struct RefusalCase {
    const char* name;
    std::function<void(TMidiInput&)> write;
    const char* message;
};

// Each refused write must leave the earlier selection, which is checked after every case. Name
// matching is case-sensitive, so "surface a" does not find "Surface A". The expected "not
// installed" text ends in a space and has to match exactly.
TEST(MidiInput, InvalidSelectionsRaiseTheirTexts) {
    VirtualPorts ports;
    TMidiInput input(ports.system, ports.ui);
    const std::vector<RefusalCase> cases = {
        {"unknown name", [](TMidiInput& i) { i.SetProductName("surface a"); },
         "MIDI Input Device surface a not installed "},
        {"number too high", [](TMidiInput& i) { i.SetDeviceID(2); }, "Invalid device ID"},
        {"negative number", [](TMidiInput& i) { i.SetDeviceID(-1); }, "Invalid device ID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.write(input);
            ADD_FAILURE() << "no error";
        } catch (const EMidiInputError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_EQ(input.ProductName(), "Surface A");
    }
}

// Each of the four port settings is refused while the port is open. The SysexBufferCount text is
// spelled with a lower-case "count" and must match as written. After the refusals the old values
// hold and the open port still delivers.
TEST(MidiInput, PortWritesWhileOpenAreRefusedAndLeaveThePortOpen) {
    InputFixture fx;
    ASSERT_TRUE(fx.input.IsOpen());
    const std::vector<RefusalCase> cases = {
        {"DeviceID", [](TMidiInput& i) { i.SetDeviceID(1); },
         "Change to DeviceID while device was open"},
        {"ProductName", [](TMidiInput& i) { i.SetProductName("Surface B"); },
         "Change to ProductName while device was open"},
        {"SysexBufferSize", [](TMidiInput& i) { i.SetSysexBufferSize(10); },
         "Change to SysexBufferSize while device was open"},
        {"SysexBufferCount", [](TMidiInput& i) { i.SetSysexBufferCount(2); },
         "Change to SysexBuffercount while device was open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.write(fx.input);
            ADD_FAILURE() << "no error";
        } catch (const EMidiInputError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    EXPECT_TRUE(fx.input.IsOpen());
    EXPECT_EQ(fx.input.DeviceID(), 0);
    EXPECT_EQ(fx.input.SysexBufferSize(), 4096);
    EXPECT_EQ(fx.input.SysexBufferCount(), 16);
    fx.Deliver({Pack(176, 73, 127)});
    EXPECT_EQ(fx.TakeAll(), std::vector<std::uint32_t>{Pack(176, 73, 127)});
}

// The ring holds 1024 events, so the 1025th note-on (i = 1024, packed as data 0 and 8) finds it
// full and is dropped. Every item arrives before any drain, so the test sees one overflow report
// and two handler calls.
TEST(MidiInput, AFullRingLosesTheNewestItemAndReportsIt) {
    InputFixture fx;
    int inputs = 0, overflows = 0;
    fx.input.OnMidiInput = [&] { ++inputs; };
    fx.input.OnOverflow = [&] { ++overflows; };
    std::vector<std::uint32_t> sent;
    for (int i = 0; i < 1025; ++i)
        sent.push_back(
            Pack(144, static_cast<std::uint8_t>(i % 128), static_cast<std::uint8_t>(i / 128)));
    fx.Deliver(sent);  // the user-interface thread has not run yet
    EXPECT_EQ(fx.input.PendingCount(), 1024);
    EXPECT_EQ(fx.ui.Waiting(), 1u);  // one wake-up raised for the whole batch
    fx.ui.Drain();
    EXPECT_EQ(overflows, 1);
    EXPECT_EQ(inputs, 2);  // the queued events, then once more after the loss was reported
    // The lost item is the last one sent, so removing it from sent gives the expected queue, in
    // send order.
    sent.pop_back();
    EXPECT_EQ(fx.TakeAll(), sent);
    EXPECT_EQ(fx.input.PendingCount(), 0);
}

// A fader's newer value that is queued right after the lost values were taken (here from
// the overflow report, between the take and the last drain) is the one the handler sees last.
TEST(MidiInput, AValueQueuedRightAfterTheLostOnesWereTakenComesLast) {
    InputFixture fx;
    std::vector<std::uint32_t> sent(1024, Pack(144, 1, 1));  // the ring full of presses
    sent.push_back(Pack(176, 7, 100));                       // lost, and noted
    int position = -1;
    fx.input.OnMidiInput = [&] {
        while (auto e = fx.input.TakeEvent()) {
            if (e->Status == 176 && e->Data1 == 7) position = e->Data2;
        }
    };
    bool moved = false;
    // std::exchange returns the old flag, so only the first overflow report sends the new value;
    // any later report does nothing.
    fx.input.OnOverflow = [&] {
        if (std::exchange(moved, true)) return;
        fx.Deliver({Pack(176, 7, 0)});  // pulled down while the loss is reported
    };
    fx.Deliver(sent);
    fx.ui.Drain();
    ASSERT_TRUE(moved);
    // Ends at 0, the value sent during the report, and not at 100, the value the full ring lost.
    EXPECT_EQ(position, 0);
}

// Messages go out without Flush, and RunUntil keeps running wake-ups until the handler has taken
// all 50. The handler loops on PendingCount, so a single call can empty the ring; how many calls
// happen depends on timing.
TEST(MidiInput, TheHandlerDrainsEveryWaitingEventOnTheUserInterfaceThread) {
    InputFixture fx;
    std::vector<std::uint32_t> taken;
    int calls = 0;
    fx.input.OnMidiInput = [&] {
        ++calls;
        while (fx.input.PendingCount() > 0) {
            auto e = fx.input.TakeEvent();
            taken.push_back(Pack(e->Status, e->Data1, e->Data2));
        }
    };
    for (int i = 0; i < 50; ++i) fx.system.Send(0, Pack(176, 73, static_cast<std::uint8_t>(i)));
    ASSERT_TRUE(fx.ui.RunUntil([&] { return taken.size() == 50; }));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(taken[static_cast<std::size_t>(i)], Pack(176, 73, static_cast<std::uint8_t>(i)));
    EXPECT_GE(calls, 1);
    EXPECT_LE(calls, 50);  // later wake-ups find the ring empty and call nothing
}

// Both threads at full speed through a small ring: the port's thread never waits for the
// user-interface thread, and each item either reaches the handler once, in order, or is
// counted by exactly one OnOverflow call (note-ons: no latest value is kept for them). Run
// under ThreadSanitizer too.
TEST(MidiInput, UnderAFloodEveryItemIsHandledInOrderOrCountedLost) {
    VirtualPorts ports;
    TMidiInput input(ports.system, ports.ui);
    // A 16-slot ring, so that 16000 items overflow it many times over.
    input.SetCapacity(16);
    input.Open();
    input.Start();
    constexpr std::uint32_t kItems = 16000;  // numbered in the two data bytes
    std::vector<std::uint32_t> sent(kItems);
    // Item i is split into its low and high seven bits; for example, i = 300 gives data1 44 and
    // data2 2.
    for (std::uint32_t i = 0; i < kItems; ++i) sent[i] = Pack(144, i & 0x7F, (i >> 7) & 0x7F);
    std::uint32_t handled = 0, lost = 0;
    long last = -1;
    bool in_order = true;
    input.OnMidiInput = [&] {
        while (input.PendingCount() > 0) {
            auto e = input.TakeEvent();
            // Rebuilds the item number: 44 | 2 << 7 gives 300 again.
            const long number = e->Data1 | e->Data2 << 7;
            // Numbers that rise strictly show that the order is kept and that no item is handed
            // out twice.
            in_order = in_order && number > last;
            last = number;
            ++handled;
        }
    };
    input.OnOverflow = [&] { ++lost; };
    ports.system.Stream(0, sent, 0);
    // After every item is accounted for, Flush and Drain run anything still posted, so the checks
    // below see the final counts.
    ASSERT_TRUE(ports.ui.RunUntil([&] { return handled + lost == kItems; }));
    ports.system.Flush(0);
    ports.ui.Drain();
    EXPECT_TRUE(in_order);
    EXPECT_EQ(handled + lost, kItems);
    // The virtual system itself dropped nothing, so each loss counted here is one the component
    // reported.
    EXPECT_EQ(ports.system.Dropped(0), 0u);
}

// The same race with faders: whatever the full ring lost, each fader's last value reaches
// the handler, after every older one. Run under ThreadSanitizer too.
TEST(MidiInput, UnderAFloodEveryFaderEndsAtItsLastValue) {
    VirtualPorts ports;
    TMidiInput input(ports.system, ports.ui);
    input.SetCapacity(16);
    input.Open();
    input.Start();
    constexpr int kFaders = 8;
    constexpr std::uint32_t kItems = 16000;
    std::vector<std::uint32_t> sent;
    // Fader i % 8 gets values from 1 to 126 and never 0, so a 0 can only come from the final
    // pull-downs.
    for (std::uint32_t i = 0; i < kItems; ++i) sent.push_back(Pack(176, i % kFaders, 1 + i % 126));
    for (int f = 0; f < kFaders; ++f) sent.push_back(Pack(176, f, 0));  // all pulled down
    sent.push_back(Pack(224, 0, 99));                                   // and a pitch bend
    // Slots 0 to 7 hold one fader each and slot 8 holds the pitch bend; -1 means nothing has been
    // handled yet.
    std::vector<int> position(kFaders + 1, -1);
    std::uint32_t lost = 0;
    input.OnMidiInput = [&] {
        while (input.PendingCount() > 0) {
            auto e = input.TakeEvent();
            position[e->Status == 224 ? kFaders : e->Data1] = e->Data2;
        }
    };
    input.OnOverflow = [&] { ++lost; };
    ports.system.Stream(0, sent, 0);
    const auto at_rest = [&] {
        // At rest means every fader is at 0 and the pitch bend is at 99.
        return std::all_of(position.begin(), position.end() - 1, [](int p) { return p == 0; }) &&
               position[kFaders] == 99;
    };
    ASSERT_TRUE(ports.ui.RunUntil(at_rest));
    ports.system.Flush(0);
    ports.ui.Drain();
    EXPECT_TRUE(at_rest());
    // How many items are lost depends on timing, so the count is recorded and not asserted.
    RecordProperty("lost", static_cast<int>(lost));
}

// An error that ends the handler early leaves events in the ring; puts into a ring that
// is not empty wake no one, so the component calls the handler again itself.
TEST(MidiInput, AHandlerThatStopsEarlyIsCalledAgainUntilEveryEventIsTaken) {
    InputFixture fx;
    std::vector<std::uint32_t> taken;
    fx.input.OnMidiInput = [&] {
        auto e = fx.input.TakeEvent();
        taken.push_back(Pack(e->Status, e->Data1, e->Data2));
        throw std::runtime_error("stops after one");
    };
    fx.Deliver({Pack(176, 1, 1), Pack(176, 2, 2), Pack(176, 3, 3)});
    // Each Drain runs the handler, which takes one event and throws out of Drain; three passes
    // take the three events in order.
    for (int pass = 0; pass < 3; ++pass) EXPECT_THROW(fx.ui.Drain(), std::runtime_error);
    EXPECT_EQ(taken,
              (std::vector<std::uint32_t>{Pack(176, 1, 1), Pack(176, 2, 2), Pack(176, 3, 3)}));
    EXPECT_EQ(fx.ui.Drain(), 0u);  // nothing left, nothing raised
}

// 248 and 254 are sent as bare single-byte values. The Error and MoreData notices carry a message
// but queue nothing, so only one event, with one wake-up, remains.
TEST(MidiInput, ClockActiveSensingAndOtherNoticesNeverReachTheQueue) {
    InputFixture fx;
    fx.Deliver({248, Pack(176, 1, 2), 254, 248});
    fx.system.SendNotice(0, MidiNotice::Error, Pack(176, 3, 4));
    fx.system.SendNotice(0, MidiNotice::MoreData, Pack(176, 5, 6));
    fx.system.Flush(0);
    EXPECT_EQ(fx.ui.Waiting(), 1u);
    EXPECT_EQ(fx.TakeAll(), std::vector<std::uint32_t>{Pack(176, 1, 2)});
}

// SysexOnly takes effect on the open port at once. The short message sent while it is set is gone
// for good, not held back, while the sysex still arrives as an event with status 240.
TEST(MidiInput, SysexOnlyKeepsShortMessagesOutAtOnce) {
    InputFixture fx;
    fx.Deliver({Pack(176, 1, 1)});
    fx.input.SetSysexOnly(true);  // while open
    fx.Deliver({Pack(176, 2, 2)});
    fx.system.SendSysex(0, {0xF0, 0x41, 0xF7});
    fx.system.Flush(0);
    fx.input.SetSysexOnly(false);
    fx.Deliver({Pack(176, 3, 3)});
    EXPECT_EQ(fx.TakeAll(), (std::vector<std::uint32_t>{Pack(176, 1, 1), 240, Pack(176, 3, 3)}));
}

// All 16 buffers are lent at Open. A received sysex keeps its buffer until TakeEvent copies the
// bytes out and lends the buffer again; Data1 and Data2 are 0 for such an event.
TEST(MidiInput, ASysexMessageBecomesAnEventWithItsBytesAndItsBufferIsLentAgain) {
    InputFixture fx;
    EXPECT_EQ(fx.system.LentBuffers(0), 16u);
    const std::vector<std::uint8_t> bytes = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
    fx.system.SendSysex(0, bytes);
    fx.system.Flush(0);
    EXPECT_EQ(fx.system.LentBuffers(0), 15u);
    auto event = fx.input.TakeEvent();
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->Status, 240);
    EXPECT_EQ(event->Data1, 0);
    EXPECT_EQ(event->Data2, 0);
    EXPECT_EQ(event->SysexLength, bytes.size());
    EXPECT_EQ(event->SysexData, bytes);
    EXPECT_EQ(fx.system.LentBuffers(0), 16u);
    EXPECT_EQ(fx.input.TakeEvent(), nullptr);
}

// Lending is made to fail only after the sysex is queued, so the failure hits TakeEvent's lending
// back. TakeEvent raises the system's text and records the code in Error, and the event has
// already left the ring.
TEST(MidiInput, ABufferThatCannotBeLentAgainRaisesButItsEventIsNotHandedOutTwice) {
    InputFixture fx;
    fx.system.SendSysex(0, {0xF0, 0x01, 0xF7});
    fx.system.Flush(0);
    fx.system.FailBufferLending(0, platform::midi_result::kNoMemory);
    std::string no_memory;
    ASSERT_TRUE(fx.system.InputErrorText(platform::midi_result::kNoMemory, no_memory));
    try {
        fx.input.TakeEvent();
        ADD_FAILURE() << "no error";
    } catch (const EMidiInputError& e) {
        EXPECT_EQ(std::string(e.what()), no_memory);
    }
    EXPECT_EQ(fx.input.Error(), platform::midi_result::kNoMemory);
    EXPECT_EQ(fx.input.PendingCount(), 0);
    EXPECT_EQ(fx.input.TakeEvent(), nullptr);
}

// Buffers of 4 bytes, 3 of them: the 7-byte message spreads over more than one buffer, each buffer
// comes out as its own event, and joining their bytes in order gives the message back.
TEST(MidiInput, ALongSysexFillsSeveralBuffers) {
    VirtualPorts ports;
    TMidiInput input(ports.system, ports.ui);
    input.SetSysexBufferSize(4);
    input.SetSysexBufferCount(3);
    input.Open();
    input.Start();
    ports.system.SendSysex(0, {0xF0, 1, 2, 3, 4, 5, 0xF7});
    ports.system.Flush(0);
    std::vector<std::uint8_t> joined;
    while (auto e = input.TakeEvent())
        joined.insert(joined.end(), e->SysexData.begin(), e->SysexData.end());
    EXPECT_EQ(joined, (std::vector<std::uint8_t>{0xF0, 1, 2, 3, 4, 5, 0xF7}));
}

// Close empties the ring and gets back every lent buffer, and a second Close is harmless. The
// wake-up posted before Close calls no handler, and the same port then reopens with an empty ring.
TEST(MidiInput, CloseDiscardsQueuedEventsAndASecondCloseDoesNothing) {
    InputFixture fx;
    int calls = 0;
    fx.input.OnMidiInput = [&] { ++calls; };
    fx.Deliver({Pack(176, 1, 1), Pack(176, 2, 2)});
    fx.input.Close();
    EXPECT_FALSE(fx.input.IsOpen());
    EXPECT_EQ(fx.input.PendingCount(), 0);
    EXPECT_EQ(fx.input.TakeEvent(), nullptr);
    EXPECT_EQ(fx.system.LentBuffers(0), 0u);
    EXPECT_NO_THROW(fx.input.Close());
    fx.ui.Drain();
    EXPECT_EQ(calls, 0);  // wake-ups that arrive after Close call nothing
    // The port is free again and opens afresh, empty.
    fx.input.Open();
    fx.input.Start();
    EXPECT_EQ(fx.input.PendingCount(), 0);
    fx.Deliver({Pack(176, 3, 3)});
    EXPECT_EQ(fx.TakeAll(), std::vector<std::uint32_t>{Pack(176, 3, 3)});
}

// When the port is held, Open does not raise; it records kAllocated in Error and stays closed, and
// Start is then harmless. The system counts the message as dropped, since no one has the port
// open.
TEST(MidiInput, APortHeldElsewhereLeavesTheComponentClosedWithoutRaising) {
    VirtualPorts ports;
    ports.system.SetInputHeld(0, true);
    TMidiInput input(ports.system, ports.ui);
    EXPECT_NO_THROW(input.Open());
    EXPECT_FALSE(input.IsOpen());
    EXPECT_EQ(input.Error(), platform::midi_result::kAllocated);
    EXPECT_NO_THROW(input.Start());
    ports.system.Send(0, Pack(176, 1, 1));
    ports.system.Flush(0);
    EXPECT_EQ(input.PendingCount(), 0);
    EXPECT_EQ(ports.system.Dropped(0), 1u);
}

TEST(MidiInput, NothingArrivesBeforeStart) {
    VirtualPorts ports;
    TMidiInput input(ports.system, ports.ui);
    input.Open();
    ports.system.Send(0, Pack(176, 1, 1));
    ports.system.Flush(0);
    EXPECT_EQ(input.PendingCount(), 0);
}

// 6000 is cut down to 5461. The 3 set before Open is the size used, and the 100 set while open
// waits for the next Open, so only 3 of the 5 messages fit.
TEST(MidiInput, CapacityAppliesAtTheNextOpenWithinItsLimits) {
    VirtualPorts ports;
    TMidiInput input(ports.system, ports.ui);
    input.SetCapacity(6000);
    EXPECT_EQ(input.Capacity(), 5461);
    input.SetCapacity(3);
    input.Open();
    input.Start();
    input.SetCapacity(100);  // allowed while open, used next time
    for (int i = 0; i < 5; ++i) ports.system.Send(0, Pack(176, 1, static_cast<std::uint8_t>(i)));
    ports.system.Flush(0);
    EXPECT_EQ(input.PendingCount(), 3);
}

// An unknown code gets the fallback text, while a code the system knows gets the system's own
// text.
TEST(MidiInput, ErrorTextsOfTheSystemAndTheFallback) {
    VirtualPorts ports;
    TMidiInput input(ports.system, ports.ui);
    EXPECT_EQ(input.ErrorText(9999), "Specified error number is out of range");
    EXPECT_NE(input.ErrorText(platform::midi_result::kAllocated),
              "Specified error number is out of range");
}

}  // namespace
}  // namespace tessaro
