#include "app/program_core.h"

#include "dmx/patch_grid.h"

namespace tessaro {

ProgramCore::ProgramCore(const ProgramServices& services)
    : lj(core, services.windows),
      midi_output(services.midi, services.ui),
      device_editor(core),
      app(core, midi_output, SettingsFile(services.settings_folder),
          MainWindowHooks{
              MidiInputComponents(services.midi, services.ui),
              [this](const std::string& path) { device_editor.LoadDeviceFile(path); },
              [this] { SetUpPatchGrid(core); },
          }),
      windows_(services.windows) {
    core.lj = &lj;
    core.messages = &services.messages;
    device_editor.save_settings = [this] { app.SaveSettings(); };
    main_window_ = windows_.CreateLocalWindow("TForm1", &unanswered_);
    lj.SetMainWindow(main_window_);
    SetCommandListReceiver(&unanswered_);
}

ProgramCore::~ProgramCore() {
    windows_.DestroyLocalWindow(command_list_window_);
    windows_.DestroyLocalWindow(main_window_);
}

void ProgramCore::SetCommandListReceiver(platform::WindowReceiver* receiver) {
    if (command_list_window_ != 0) windows_.DestroyLocalWindow(command_list_window_);
    command_list_window_ = windows_.CreateLocalWindow("Tfrm_ljcmd", receiver);
    lj.SetCommandListWindow(command_list_window_);
}

}  // namespace tessaro
