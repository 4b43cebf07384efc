/*
 * Fills the general options window from the settings and writes it back. Showing lists the input
 * ports, preferably from the system's list and otherwise by stepping the open input through each
 * device, then sets every check box from the settings even when the listing raised. "OK - Save"
 * parses the OLA texts before touching any setting, then stores, notifies, saves and reconnects.
 * "Send" masks each box to one byte and hands the three to SendMidi.
 */
#include "app/general_options.h"

#include <exception>

#include "app/ola_settings.h"
#include "dispatch/feedback.h"
#include "model/errors.h"
#include "model/int_text.h"

namespace tessaro {
namespace {

void ChecksFromSettings(const Settings& s, GeneralOptionsFields& f) {
    f.check_setup_midi_disableout = s.disableout;
    f.check_setup_startup_loaddevice = s.load_last_device;
    f.check_setup_startup_loadfaderfile = s.load_last_tessarofile;
    f.check_setup_startup_restorefader = s.restore_fader;
    f.check_setup_startup_restorewindows = s.remeber_windows;
    f.check_setup_lj_hotkey = s.send_hotkeys;
    f.check_setup_lj_autoupdate = s.auto_update;
    f.check_setup_lj_dmxin = s.enable_dmxin;
    f.check_setup_exit_autosave = s.autosave;
    f.check_setup_exit_resetcontroler = s.reset_device;
    f.check_setup_view_showstatus = s.view_showstatus;
    f.check_setup_ola_enabled = s.ola_enabled;
    // Decimal text, so that ParseOlaUniverse and ParseOlaPort in "OK - Save" read the same numbers
    // back.
    f.txt_setup_ola_universe = std::to_string(s.ola_universe);
    f.txt_setup_ola_port = std::to_string(s.ola_port);
}

// A configured device always wins as ComboBox1's text, even when it is not in the list; with none
// configured the first listed name is taken, or empty text when nothing is listed.
void SelectDevice(MainWindowCore& app, GeneralOptionsFields& fields) {
    fields.device_list.clear();
    MidiInputPort* input = app.midi_input();
    const std::string& device = app.core().settings.device;
    // From the system's list: the input stays open and nothing waits on the system.
    if (auto names = app.InputPortNames()) {
        fields.device_list = std::move(*names);
        if (!device.empty()) {
            fields.ComboBox1 = device;
        } else {
            fields.ComboBox1 =
                fields.device_list.empty() ? std::string() : fields.device_list.front();
        }
        return;
    }
    // No list and no input component: the device list stays empty.
    if (input == nullptr) {
        if (!device.empty()) fields.ComboBox1 = device;
        return;
    }
    // Enumerating moves the input through each device ID, so it is closed first and reopened on
    // the configured device afterwards.
    input->Close();
    for (int n = 0; n < input->DeviceCount(); ++n) {
        input->SetDeviceID(n);
        fields.device_list.push_back(input->ProductName());
    }
    if (!device.empty()) {
        fields.ComboBox1 = device;
        // Input keeps flowing (and the input history filling) while the window is open.
        input->SetProductName(device);
        input->Open();
        input->Start();
    } else {
        fields.ComboBox1 = fields.device_list.empty() ? std::string() : fields.device_list.front();
    }
}

}  // namespace

void GeneralOptionsShow(MainWindowCore& app, GeneralOptionsFields& fields) {
    // The error is held, not raised, so that the check boxes are still filled below.
    std::exception_ptr error;
    try {
        SelectDevice(app, fields);
    } catch (...) {
        error = std::current_exception();
    }
    // The check boxes always show the settings just read, even when the configured port
    // is missing; "OK - Save" would otherwise write stale boxes back.
    ChecksFromSettings(app.core().settings, fields);
    if (error) std::rethrow_exception(error);
}

void GeneralOptionsOkSave(MainWindowCore& app, const GeneralOptionsFields& f) {
    // Both OLA texts are checked before any setting is written, so a refusal leaves the settings
    // as they were.
    const auto universe = ParseOlaUniverse(f.txt_setup_ola_universe);
    if (!universe) throw TessaroError(OlaRefusal("universe", f.txt_setup_ola_universe));
    const auto port = ParseOlaPort(f.txt_setup_ola_port);
    if (!port) throw TessaroError(OlaRefusal("port", f.txt_setup_ola_port));
    Settings& s = app.core().settings;
    s.device = f.ComboBox1;
    s.disableout = f.check_setup_midi_disableout;
    s.load_last_device = f.check_setup_startup_loaddevice;
    s.load_last_tessarofile = f.check_setup_startup_loadfaderfile;
    s.restore_fader = f.check_setup_startup_restorefader;
    s.remeber_windows = f.check_setup_startup_restorewindows;
    s.send_hotkeys = f.check_setup_lj_hotkey;
    s.auto_update = f.check_setup_lj_autoupdate;
    s.enable_dmxin = f.check_setup_lj_dmxin;
    s.autosave = f.check_setup_exit_autosave;
    s.reset_device = f.check_setup_exit_resetcontroler;
    s.view_showstatus = f.check_setup_view_showstatus;
    s.ola_enabled = f.check_setup_ola_enabled;
    s.ola_universe = *universe;
    s.ola_port = *port;
    app.core().notices.notify(Changed::Settings);
    // Should saving raise, the settings in memory are already changed and ConnectMidi is not
    // reached.
    app.SaveSettings();
    app.ConnectMidi();
}

void GeneralOptionsSend(Core& core, const GeneralOptionsFields& fields) {
    // A text StrToInt refuses raises here, before anything is sent.
    const std::int32_t status = StrToInt(fields.edit_midi_send_1);
    const std::int32_t data1 = StrToInt(fields.edit_midi_send_2);
    const std::int32_t data2 = StrToInt(fields.edit_midi_send_3);
    // Only the low byte goes out: 432 & 0xFF gives 176, and -1 gives 255.
    SendMidi(core, static_cast<std::uint8_t>(status & 0xFF),
             static_cast<std::uint8_t>(data1 & 0xFF), static_cast<std::uint8_t>(data2 & 0xFF));
}

}  // namespace tessaro
