// Posting to the user-interface thread through hidden windows, and the MIDI input
// component handing its events over that way.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "midi/midi_input.h"
#include "platform/midi/virtual_midi_system.h"
#include "platform/win32/win32_ui_thread.h"
#include "platform/win32/win32_window_messages.h"

namespace tessaro::platform::win32 {
namespace {

TEST(Win32UiThread, EveryPostRunsOnceInOrderOnTheCreatingThread) {
    Win32UiThread ui;
    std::vector<std::pair<std::uint32_t, std::uintptr_t>> seen;
    std::vector<std::thread::id> ran_on;
    auto target = ui.CreateTarget([&](std::uint32_t msg, std::uintptr_t param) {
        seen.emplace_back(msg, param);
        ran_on.push_back(std::this_thread::get_id());
    });
    // The poster is joined before anything is pumped, so all 201 posts are queued before any
    // handler runs.
    std::thread poster([&] {
        for (std::uint32_t i = 0; i < 200; ++i) target->Post(963, i);
        target->Post(969, UINTPTR_MAX);
    });
    poster.join();
    // Handlers run only when this thread pumps its queue, never on the posting thread.
    EXPECT_TRUE(seen.empty());
    Win32WindowMessages::ProcessPending();
    ASSERT_EQ(seen.size(), 201u);
    for (std::uint32_t i = 0; i < 200; ++i)
        EXPECT_EQ(seen[i], std::make_pair(963u, std::uintptr_t{i}));
    EXPECT_EQ(seen[200], std::make_pair(969u, UINTPTR_MAX));
    // Every call ran on the thread that made ui, not on the poster.
    for (auto id : ran_on) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(Win32UiThread, PostsNotYetHandledAreDroppedWithTheTarget) {
    Win32UiThread ui;
    int first = 0, second = 0;
    auto doomed = ui.CreateTarget([&](std::uint32_t, std::uintptr_t) { ++first; });
    auto kept = ui.CreateTarget([&](std::uint32_t, std::uintptr_t) { ++second; });
    doomed->Post(963);
    kept->Post(963);
    // The target goes while its post is still queued; the pump must skip that post but still
    // deliver the kept one.
    doomed.reset();
    Win32WindowMessages::ProcessPending();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST(Win32UiThread, MidiInputEventsReachTheHandlerThroughTheWindowsQueue) {
    VirtualMidiSystem system;
    system.AddInput("Surface");
    Win32UiThread ui;
    TMidiInput input(system, ui);
    std::vector<std::uint32_t> taken;
    input.OnMidiInput = [&] {
        while (auto e = input.TakeEvent())
            taken.push_back(e->Status | e->Data1 << 8 | e->Data2 << 16);
    };
    input.Open();
    input.Start();
    ASSERT_TRUE(input.IsOpen());
    // Each value is compared with status | data1 << 8 | data2 << 16 as the handler builds it, so
    // the same three bytes must come back in the same order.
    const std::vector<std::uint32_t> sent{0x7F49B0, 0x0049B0, 0x405190};
    for (std::uint32_t m : sent) system.Send(0, m);
    system.Flush(0);
    EXPECT_TRUE(taken.empty());  // the callback thread only queued and posted
    // Only this pump hands the queued events to OnMidiInput.
    Win32WindowMessages::ProcessPending();
    EXPECT_EQ(taken, sent);
    input.Close();
}

}  // namespace
}  // namespace tessaro::platform::win32
