#pragma once
// The program without its windows (ProgramCore) on a virtual MIDI surface "Surface" whose
// own thread delivers the messages, a user-interface thread that the test drains, recording
// doubles for LJ and the message boxes, and a universe output of the test's choosing.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "app/program_core.h"
#include "platform/midi/virtual_midi_system.h"
#include "platform/uipost/test_ui_thread.h"
#include "tests/support/recording_doubles.h"

namespace tessaro::testing {

inline constexpr int kFaderStatus = 176;
inline constexpr int kFirstFaderData1 = 7;

struct OlaProgram {
    explicit OlaProgram(UniverseOutputFactory factory = {}) : factory(std::move(factory)) {
        midi.AddInput("Surface");
        midi.AddOutput("Surface");
        static const std::string tag = std::to_string(std::random_device()());
        static int serial = 0;
        dir = std::filesystem::temp_directory_path() /
              ("tessaro-ola-" + tag + "-" + std::to_string(++serial));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~OlaProgram() {
        program.reset();
        std::filesystem::remove_all(dir);
    }

    // Creates the program over `settings` (the settings file's text) with MIDI on "Surface",
    // and defines `faders` faders on status 176, data 1 from 7.
    MainWindowCore& Create(const std::string& settings, int faders = 4) {
        std::ofstream(dir / "Tessaro2_GeneralSetup.ini") << "[midi]\ndevice=Surface\n" << settings;
        program = std::make_unique<ProgramCore>(
            ProgramServices{dir.string(), midi, ui, windows, messages, factory});
        program->app.FormCreate();
        Core& c = core();
        c.device.faders.count = faders + 1;
        for (int f = 1; f <= faders; ++f) {
            c.device.fader(f) = {kFaderStatus, kFirstFaderData1 + f - 1, {}};
        }
        return program->app;
    }
    Core& core() { return program->core; }

    // The surface moves fader f to `value`; its message goes through the MIDI thread.
    void Move(int fader, int value) {
        midi.Send(0, static_cast<std::uint32_t>(kFaderStatus | (kFirstFaderData1 + fader - 1) << 8 |
                                                value << 16));
    }
    // Drains the user-interface thread until LJ has had `count` DMX-in records in all: each
    // handled fader message sends one.
    bool LjRecords(std::size_t count) {
        midi.Flush(0);
        return ui.RunUntil([&] { return windows.copies.size() >= count; });
    }
    // Drains until the OLA status text reads `text`.
    bool StatusBecomes(const std::string& text) {
        return ui.RunUntil([&] { return core().status.lbl_ola_status == text; },
                           std::chrono::seconds(20));
    }

    UniverseOutputFactory factory;
    std::filesystem::path dir;
    platform::VirtualMidiSystem midi;
    platform::TestUiThread ui;
    RecordingWindowMessages windows;
    RecordingMessages messages;
    std::unique_ptr<ProgramCore> program;
};

}  // namespace tessaro::testing
