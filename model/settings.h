#pragma once
// The settings fields, named after their keys in the settings file.

#include <string>

namespace tessaro {

struct Settings {
    // [midi]
    std::string device;
    bool disableout = false;
    // [startup]
    bool load_last_tessarofile = true;
    std::string last_tessarofile;
    bool load_last_device = true;
    std::string last_device;
    bool restore_fader = true;     // kept and shown only
    bool remeber_windows = false;  // kept and shown only (the key is spelled so)
    // [lj]
    bool send_hotkeys = false;  // kept and shown only
    bool auto_update = true;    // kept and shown only
    bool enable_dmxin = true;   // kept and shown only
    // [onexit]
    bool autosave = false;
    bool reset_device = true;
    // [view]
    bool view_showstatus = false;
};

inline constexpr std::size_t kSettingsPathLimit = 120;

}  // namespace tessaro
