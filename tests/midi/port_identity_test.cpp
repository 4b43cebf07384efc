// A port is opened by the identity it had when it was counted, on the list the opening
// thread counted itself: neither a port that took its name since nor a number from another
// thread's list opens something else. And the table read again after lost notices keeps
// what is still there as it was.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/midi/port_table.h"
#include "platform/midi/rtmidi_system.h"
#include "platform/midi_presence.h"
#include "platform/uipost/test_ui_thread.h"
#include "tests/midi/jack_surface.h"

namespace tessaro {
namespace {

namespace mr = platform::midi_result;

void Ignore(void*, platform::MidiNotice, std::uintptr_t, std::uintptr_t) noexcept {}

std::optional<std::uint64_t> IdentityOf(platform::MidiSystem& system, const std::string& name) {
    for (const auto& port : system.Presence()->Ports().inputs) {
        if (port.name == name) return port.identity;
    }
    return std::nullopt;
}

// The number of the input `name` in the list this thread counted now.
std::optional<unsigned> Count(platform::MidiSystem& system, const std::string& name) {
    const unsigned count = system.InputCount();
    for (unsigned id = 0; id < count; ++id) {
        std::string port;
        if (system.InputName(id, port) == mr::kOk && port == name) return id;
    }
    return std::nullopt;
}

class PortIdentity : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(system->Presence() != nullptr); }
    bool Listed(const std::string& name) {
        return ui.RunUntil([&] { return IdentityOf(*system, name).has_value(); });
    }
    std::unique_ptr<platform::MidiSystem> system = platform::CreateRtMidiSystem("Tessaro");
    platform::TestUiThread ui;
};

TEST_F(PortIdentity, APortGoneAndBackByTheSameNameIsNotOpenedByTheOldCount) {
    auto surface = std::make_unique<testing::JackSurface>("test-identity");
    ASSERT_TRUE(surface->ok()) << "no JACK server (the test fixture starts one)";
    ASSERT_TRUE(Listed("test-identity:midi"));
    const std::uint64_t first = *IdentityOf(*system, "test-identity:midi");
    const auto id = Count(*system, "test-identity:midi");
    ASSERT_TRUE(id.has_value());

    surface.reset();
    surface = std::make_unique<testing::JackSurface>("test-identity");
    ASSERT_TRUE(ui.RunUntil([&] {
        const auto now = IdentityOf(*system, "test-identity:midi");
        return now && *now != first;
    }));
    platform::MidiHandle handle = 0;
    EXPECT_EQ(system->OpenInput(*id, &Ignore, nullptr, handle), mr::kBadDeviceId);
    EXPECT_EQ(handle, 0u);

    // Counted again, the port there now opens.
    const auto again = Count(*system, "test-identity:midi");
    ASSERT_TRUE(again.has_value());
    ASSERT_EQ(system->OpenInput(*again, &Ignore, nullptr, handle), mr::kOk);
    EXPECT_EQ(system->CloseInput(handle), mr::kOk);
}

TEST_F(PortIdentity, EachThreadOpensByTheNumberItCountedItself) {
    auto before = std::make_unique<testing::JackSurface>("test-identity-0");
    testing::JackSurface surface("test-identity-1");
    ASSERT_TRUE(before->ok() && surface.ok()) << "no JACK server (the test fixture starts one)";
    ASSERT_TRUE(Listed("test-identity-0:midi") && Listed("test-identity-1:midi"));
    const auto id = Count(*system, "test-identity-1:midi");
    ASSERT_TRUE(id.has_value());

    // A port listed before it goes; another thread counts the ports now, its numbers shift.
    before.reset();
    ASSERT_TRUE(ui.RunUntil([&] { return !IdentityOf(*system, "test-identity-0:midi"); }));
    std::thread([&] { Count(*system, "test-identity-1:midi"); }).join();

    platform::MidiHandle handle = 0;
    ASSERT_EQ(system->OpenInput(*id, &Ignore, nullptr, handle), mr::kOk);
    EXPECT_EQ(system->CloseInput(handle), mr::kOk);
}

TEST(PortTableRelist, AfterLostNoticesThePortsStillThereKeepTheirIdentities) {
    platform::PortTable table("Tessaro");
    table.Add(platform::MidiBackEnd::Alsa, 1, "Kept:port 20:0", true);
    table.Add(platform::MidiBackEnd::Alsa, 2, "Gone:port 21:0", true);
    table.Add(platform::MidiBackEnd::Jack, 2, "jack:port", true);
    const std::uint64_t kept = table.List(true)[0].identity;
    table.RemoveAllBut(platform::MidiBackEnd::Alsa, {1});
    const auto listed = table.List(true);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].raw, "Kept:port 20:0");
    EXPECT_EQ(listed[0].identity, kept);
    EXPECT_EQ(listed[1].raw, "jack:port");  // another back end's port stays
    EXPECT_TRUE(table.HasIdentity(kept));
}

}  // namespace
}  // namespace tessaro
