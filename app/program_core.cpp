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
          }) {
    core.lj = &lj;
    core.messages = &services.messages;
    device_editor.save_settings = [this] { app.SaveSettings(); };
}

}  // namespace tessaro
