#pragma once
// The general options window's logic: what its controls hold, and what showing it,
// "OK - Save" and "Send" do. The Qt window mirrors these fields.

#include <string>
#include <vector>

#include "app/main_window_core.h"

namespace tessaro {

struct GeneralOptionsFields {
    // "Midi"
    std::vector<std::string> device_list;  // ComboBox1's list
    std::string ComboBox1;                 // its text, editable
    std::string edit_midi_send_1 = "176";
    std::string edit_midi_send_2 = "83";
    std::string edit_midi_send_3 = "64";
    bool check_setup_midi_disableout = false;
    // "Startup"
    bool check_setup_startup_loaddevice = false;
    bool check_setup_startup_loadfaderfile = false;
    bool check_setup_startup_restorefader = false;    // shown only
    bool check_setup_startup_restorewindows = false;  // shown only
    // "LJ Settings"
    bool check_setup_lj_hotkey = false;      // shown only
    bool check_setup_lj_autoupdate = false;  // shown only
    bool check_setup_lj_dmxin = false;       // shown only
    // "On Exit"
    bool check_setup_exit_autosave = false;
    bool check_setup_exit_resetcontroler = false;
    // "View"
    bool check_setup_view_showstatus = false;
    // "OLA": the DMX levels also to a universe of OLA's daemon
    bool check_setup_ola_enabled = false;
    std::string txt_setup_ola_universe = "1";
    std::string txt_setup_ola_port = "9010";
};

// Showing the window: lists the input ports, keeps the configured port open and
// receiving, and sets every check box from its setting. An error selecting the
// configured port is raised after the check boxes are set.
void GeneralOptionsShow(MainWindowCore& app, GeneralOptionsFields& fields);

// "OK - Save": the fields into the settings, SaveSettings, then ConnectMidi. An OLA
// universe or port that is refused raises its message first, and nothing is changed.
void GeneralOptionsOkSave(MainWindowCore& app, const GeneralOptionsFields& fields);

// "Send": the three boxes as integers (a non-integer raises the conversion error and
// nothing is sent), each sent as its low 8 bits.
void GeneralOptionsSend(Core& core, const GeneralOptionsFields& fields);

}  // namespace tessaro
