#pragma once
// The settings fields, named after their keys in the settings file.

#include <cstdint>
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
    // [ola]: the DMX levels also go to one universe of OLA's daemon (Linux)
    bool ola_enabled = false;        // key "enabled"
    std::uint32_t ola_universe = 1;  // key "universe"
    std::uint16_t ola_port = 9010;   // key "port": olad's RPC port
};

inline constexpr std::size_t kSettingsPathLimit = 120;

}  // namespace tessaro
