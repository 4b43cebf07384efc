#pragma once
// Everything the program owns apart from its windows, wired together: the core, the LJ
// link, MIDI output, the device editor's state and the main window's logic.

#include <functional>
#include <memory>
#include <string>

#include "app/main_window_core.h"
#include "app/midi_components.h"
#include "app/ola_link.h"
#include "device/device_editor.h"
#include "dispatch/lj_lists.h"
#include "dispatch/sendto_lj.h"
#include "dmx/patch_wizard.h"
#include "model/core.h"
#include "platform/midi_system.h"
#include "platform/ui_post.h"
#include "platform/window_messages.h"

namespace tessaro {

struct ProgramServices {
    std::string settings_folder;
    platform::MidiSystem& midi;
    platform::UiThread& ui;
    platform::WindowMessages& windows;
    OperatorMessages& messages;
    // The OLA output's maker; none where the build has no OLA.
    UniverseOutputFactory universe_output = {};
    // A link of its own for the thread that sends to LJ; none: sends wait on the
    // user-interface thread (tests with recording doubles).
    platform::WindowMessages* lj_sending = nullptr;
    // Where MIDI ports are opened and closed (the program's: CreateThreadPortWorker); none:
    // at once on the user-interface thread, for tests that need each step done on return.
    std::function<std::unique_ptr<PortWorker>(platform::UiThread&)> port_worker = {};
};

class ProgramCore {
  public:
    explicit ProgramCore(const ProgramServices& services);
    ~ProgramCore();
    ProgramCore(const ProgramCore&) = delete;
    ProgramCore& operator=(const ProgramCore&) = delete;

    Core core;
    LjLink lj;
    OlaLink ola;                      // beside the LJ link: the same DMX levels to an OLA universe
    MidiOutputComponent midi_output;  // MidiOutput1
    DeviceEditor device_editor;
    PatchWizard patch_wizard;
    LjCommandLists lj_lists;  // owns the command list window LJ sends its lists to
    MainWindowCore app;

    // The local window LJ sees as the sender of the DMX-in record.
    WindowHandle main_window() const { return main_window_; }

  private:
    class Unanswered : public platform::WindowReceiver {
      public:
        std::int32_t OnCopyData(WindowHandle, const platform::CopyData&) override { return 0; }
    };

    platform::WindowMessages& windows_;
    Unanswered unanswered_;
    WindowHandle main_window_ = 0;
};

}  // namespace tessaro
