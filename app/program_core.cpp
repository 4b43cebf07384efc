#include "app/program_core.h"

#include "dmx/patch_grid.h"

namespace tessaro {

ProgramCore::ProgramCore(const ProgramServices& services)
    : lj(core, services.windows),
      ola(core, lj, services.ui, services.universe_output),
      midi_output(services.midi, services.ui),
      device_editor(core),
      patch_wizard(core),
      lj_lists(core.notices, services.windows),
      app(core, midi_output, SettingsFile(services.settings_folder),
          MainWindowHooks{
              MidiInputComponents(services.midi, services.ui),
              [this](const std::string& path) { device_editor.LoadDeviceFile(path); },
              [this] { SetUpPatchGrid(core); },
              MidiPortsOf(services.midi),
              MidiPortWatcherOf(services.midi, services.ui),
              services.port_worker
                  ? std::function<std::unique_ptr<PortWorker>()>(
                        [make = services.port_worker, &ui = services.ui] { return make(ui); })
                  : nullptr,
          }),
      windows_(services.windows) {
    core.lj = &lj;
    if (services.lj_sending != nullptr) lj.SendOnThread(*services.lj_sending, services.ui);
    core.messages = &services.messages;
    device_editor.save_settings = [this] { app.SaveSettings(); };
    // The patch grid's rows are the defined faders, from the moment they are defined.
    core.notices.subscribe([this](Changed what) {
        if (what == Changed::DeviceDefinition) FollowDeviceDefinition(core);
    });
    main_window_ = windows_.CreateLocalWindow("TForm1", &unanswered_);
    lj.SetMainWindow(main_window_);
    lj.SetCommandListWindow(lj_lists.window());
}

// The command list window goes at program end, closed or "Exit": LJ is told that its lists
// are released, then the window lets go of them.
ProgramCore::~ProgramCore() {
    lj.ReleaseCommandLists();
    lj.FinishSending();
    lj_lists.ReleaseAll();
    windows_.DestroyLocalWindow(main_window_);
}

}  // namespace tessaro
