/*
 * Builds the main window's logic for tests. AppFixture adds to CoreFixture a fresh folder, a list
 * of installed port names shared by the fake input and output, and hooks that record device-file
 * loads and patch-grid setups. It also adds a RecordingView. Create must run before app is used.
 * input stays null until the core calls the input hook.
 */
#pragma once
// The main window's logic over a core with recording doubles, fake MIDI ports and its
// own settings folder.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "app/main_window_core.h"
#include "tests/app/fake_midi.h"
#include "tests/support/core_fixture.h"

namespace tessaro::testing {

// Keeps what the core asks of the window so tests can read it back: processed counts calls, height
// holds only the last value and tops holds every value in order.
class RecordingView : public MainWindowView {
  public:
    void ProcessPendingMessages() override { ++processed; }
    void SetWindowHeight(int h) override { height = h; }
    void SetTabAreaTop(int top) override { tops.push_back(top); }
    int processed = 0;
    int height = 0;
    std::vector<int> tops;
};

// A folder of its own for each fixture; tests of several processes may run at once.
inline std::filesystem::path FreshFolder(const std::string& name) {
    // Both are static, so each process gets one random tag and all fixtures share one counter. Two
    // processes differ by tag, and two fixtures in one process differ by serial, e.g. app-<tag>-1
    // then app-<tag>-2.
    static const std::string tag = std::to_string(std::random_device()());
    static int serial = 0;
    auto dir = std::filesystem::temp_directory_path() /
               ("tessaro-" + name + "-" + tag + "-" + std::to_string(++serial));
    // Clears anything left under the same name, so every fixture starts with an empty folder.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    // Binary mode truncates the file and keeps each \n as one byte on every platform.
    std::ofstream(path, std::ios::binary) << text;
}

struct AppFixture : CoreFixture {
    explicit AppFixture(std::vector<std::string> ports = {"Surface A", "Surface B"})
        : installed(std::move(ports)), output(installed) {
        // Each call makes a new fake over the same names and points input, which does not own it,
        // at the latest one.
        hooks.create_midi_input = [this]() -> std::unique_ptr<MidiInputPort> {
            auto in = std::make_unique<FakeMidiInput>(installed);
            input = in.get();
            return in;
        };
        hooks.load_device_file = [this](const std::string& path) { device_loads.push_back(path); };
        hooks.setup_patch_grid = [this] { ++grid_setups; };
    }
    ~AppFixture() { std::filesystem::remove_all(dir); }

    // Creates the main window's logic (FormCreate included) over the folder's settings.
    MainWindowCore& Create() {
        // Replaces any earlier app. The view is set before FormCreate so that view calls made
        // during FormCreate are recorded.
        app = std::make_unique<MainWindowCore>(*core, output, SettingsFile(dir.string()), hooks);
        app->SetView(&view);
        app->FormCreate();
        return *app;
    }
    std::filesystem::path Path(const std::string& name) const { return dir / name; }
    std::filesystem::path SettingsPath() const { return dir / "Tessaro2_GeneralSetup.ini"; }

    std::filesystem::path dir = FreshFolder("app");
    std::vector<std::string> installed;
    FakeMidiOutput output;
    FakeMidiInput* input = nullptr;
    MainWindowHooks hooks;
    RecordingView view;
    std::vector<std::string> device_loads;
    int grid_setups = 0;
    std::unique_ptr<MainWindowCore> app;
};

}  // namespace tessaro::testing
