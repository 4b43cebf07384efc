// Real MIDI through a JACK server (started by the test fixture): a control surface of the
// tests talks to TMidiInput and TMidiOutput on RtMidi's JACK ports.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dispatch/midiunit.h"
#include "midi/midi_input.h"
#include "midi/midi_output.h"
#include "platform/midi/rtmidi_system.h"
#include "platform/uipost/test_ui_thread.h"
#include "tests/midi/jack_surface.h"
#include "tests/support/core_fixture.h"
#include "tests/support/packed_message.h"

namespace tessaro {
namespace {

using namespace std::chrono_literals;

constexpr const char* kSurfaceName = "test-surface:midi";  // the ports midi_out and midi_in

using testing::Pack;

class JackMidi : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(surface.ok()) << "no JACK server (the test fixture starts one)";
        // A JACK client's ports reach other clients' port lists a little after it opens.
        ASSERT_TRUE(SurfaceListed()) << "the surface's ports never appeared";
    }
    bool SurfaceListed() {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name;
            for (unsigned n = 0; n < system->InputCount(); ++n) {
                if (system->InputName(n, name) == platform::midi_result::kOk &&
                    name == kSurfaceName) {
                    return true;
                }
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    testing::JackSurface surface{"test-surface"};
    std::unique_ptr<platform::MidiSystem> system = platform::CreateRtMidiSystem("Tessaro");
    platform::TestUiThread ui;

    // Sends, then waits a while for the answer; again, up to a generous deadline.
    bool UntilAnswered(const std::function<void()>& send, const std::function<bool()>& answered) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            send();
            if (ui.RunUntil(answered, 1s)) return true;
        }
        return false;
    }
};

// A back end that is not there (no JACK server by that name; no ALSA sequencer on
// machines without sound hardware) hides nothing else and prints nothing.
TEST(RtMidiSystem, AMissingBackEndPrintsNothing) {
    const std::string server =
        std::getenv("JACK_DEFAULT_SERVER") ? std::getenv("JACK_DEFAULT_SERVER") : "";
    setenv("JACK_DEFAULT_SERVER", "tessaro-no-such-server", 1);
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    auto system = platform::CreateRtMidiSystem("Tessaro");
    const unsigned inputs = system->InputCount();
    const unsigned outputs = system->OutputCount();
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string out = ::testing::internal::GetCapturedStdout();
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    EXPECT_EQ(err, "");
    EXPECT_EQ(out, "");
    // Whatever ALSA has (nothing here without sound hardware) is still listed.
    std::string name;
    for (unsigned n = 0; n < inputs; ++n)
        EXPECT_EQ(system->InputName(n, name), platform::midi_result::kOk);
    for (unsigned n = 0; n < outputs; ++n)
        EXPECT_EQ(system->OutputName(static_cast<int>(n), name), platform::midi_result::kOk);
}

TEST_F(JackMidi, TheSurfaceIsListedOnceByOneNameForBothSides) {
    // Our own output port, once open, is a JACK source too; it must not be offered as an input.
    TMidiOutput output(*system, ui);
    output.SetProductName(kSurfaceName);
    ASSERT_TRUE(output.Open());
    TMidiInput input(*system, ui);
    std::vector<std::string> inputs;
    for (int n = 0; n < input.DeviceCount(); ++n) {
        input.SetDeviceID(n);
        inputs.push_back(input.ProductName());
    }
    EXPECT_EQ(std::count(inputs.begin(), inputs.end(), kSurfaceName), 1)
        << ::testing::PrintToString(inputs);
    for (const auto& name : inputs) EXPECT_NE(name.rfind("Tessaro", 0), 0u) << name;
}

TEST_F(JackMidi, APressOnTheSurfaceLightsItsButton) {
    testing::CoreFixture fx;
    TMidiInput input(*system, ui);
    TMidiOutput output(*system, ui);
    fx.core->midi_out = &output;
    fx.DefineButtons(1, 176, 73);
    fx.core->show.button(1, 1).glow = 1;
    input.OnMidiInput = [&] {
        while (input.PendingCount() > 0) {
            auto e = input.TakeEvent();
            HandleMidiEvent(*fx.core, e->Status, e->Data1, e->Data2);
        }
    };
    input.SetProductName(kSurfaceName);
    input.Open();
    ASSERT_TRUE(input.IsOpen()) << input.ErrorText(input.Error());
    input.Start();
    output.SetProductName(kSurfaceName);
    ASSERT_TRUE(output.Open()) << output.ErrorText(output.Error());

    // A busy machine may miss a JACK period (and what it carried): press again until a
    // light comes back.
    ASSERT_TRUE(UntilAnswered(
        [&] {
            surface.Send({176, 73, 127});
        },
        [&] { return !surface.Received().empty(); }));
    EXPECT_EQ(fx.core->status.lbl_midi_received, "176 - 73 - 127");
    EXPECT_EQ(fx.core->status.lbl_midi_sent, "176 - 73 - 127");
    for (std::uint32_t light : surface.Received()) EXPECT_EQ(light, Pack(176, 73, 127));

    input.Close();
    EXPECT_EQ(input.PendingCount(), 0);
    EXPECT_TRUE(output.Close());
}

// A system-exclusive message without F7 ends at the next status byte that is not a real-time
// one: the presses after it arrive, in order, behind the message cut short.
TEST_F(JackMidi, AnUnterminatedSysexFromTheSurfaceSwallowsNoLaterPress) {
    TMidiInput input(*system, ui);
    input.SetProductName(kSurfaceName);
    input.Open();
    ASSERT_TRUE(input.IsOpen());
    input.Start();
    std::vector<std::unique_ptr<TMyMidiEvent>> events;
    const auto take = [&] {
        while (auto e = input.TakeEvent()) events.push_back(std::move(e));
        return !events.empty() && events.back()->Status == 176 && events.back()->Data1 == 74;
    };
    ASSERT_TRUE(UntilAnswered(
        [&] {
            events.clear();
            surface.Send({0xF0, 1, 2, 3});
            surface.Send({176, 73, 127});
            surface.Send({176, 74, 0});
        },
        take))
        << "the presses after the unterminated message never arrived";
    ASSERT_GE(events.size(), 3u);
    const auto& cut = events[events.size() - 3];
    EXPECT_EQ(cut->Status, 240);
    EXPECT_EQ(cut->SysexData, (std::vector<std::uint8_t>{0xF0, 1, 2, 3}));
    const auto& press = events[events.size() - 2];
    EXPECT_EQ(Pack(press->Status, press->Data1, press->Data2), Pack(176, 73, 127));
}

TEST_F(JackMidi, ClockAndActiveSensingFromTheSurfaceAreNotQueued) {
    TMidiInput input(*system, ui);
    input.SetProductName(kSurfaceName);
    input.Open();
    ASSERT_TRUE(input.IsOpen());
    input.Start();
    // JACK keeps the order: had clock or sensing been queued, they would come first.
    ASSERT_TRUE(UntilAnswered(
        [&] {
            surface.Send({248});
            surface.Send({254});
            surface.Send({144, 60, 100});
        },
        [&] { return input.PendingCount() > 0; }));
    auto event = input.TakeEvent();
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(Pack(event->Status, event->Data1, event->Data2), Pack(144, 60, 100));
    EXPECT_EQ(input.TakeEvent(), nullptr);
}

// What goes out just before the output closes (the surface's reset at closing) reaches the
// surface, which also feeds our input: the server may run it ahead of our output in a cycle.
TEST_F(JackMidi, TheLastMessagesBeforeTheOutputClosesReachTheSurface) {
    TMidiInput input(*system, ui);
    input.SetProductName(kSurfaceName);
    input.Open();
    ASSERT_TRUE(input.IsOpen());
    input.Start();
    TMidiOutput output(*system, ui);
    output.SetProductName(kSurfaceName);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(output.Open()) << output.ErrorText(output.Error());
        // The connection is made once a message has come through.
        const std::uint8_t first = static_cast<std::uint8_t>(round * 20);
        ASSERT_TRUE(UntilAnswered([&] { output.SendShort(176, first, 1); },
                                  [&] {
                                      const auto got = surface.Received();
                                      return std::find(got.begin(), got.end(),
                                                       Pack(176, first, 1)) != got.end();
                                  }));
        for (std::uint8_t n = 1; n <= 10; ++n) output.SendShort(176, first + n, 0);
        EXPECT_TRUE(output.Close());
        const std::uint32_t last = Pack(176, first + 10, 0);
        EXPECT_TRUE(ui.RunUntil(
            [&] {
                const auto got = surface.Received();
                return std::find(got.begin(), got.end(), last) != got.end();
            },
            5s))
            << "the messages sent just before the close were lost";
    }
}

}  // namespace
}  // namespace tessaro
