#include "app/settings_file.h"

#include <array>
#include <filesystem>

#include "app/ola_settings.h"
#include "app/program_folder.h"
#include "app/setting_refusal.h"
#include "model/errors.h"
#include "model/int_text.h"
#include "model/utf8_text.h"
#include "platform/files/native_path.h"
#include "platform/profile/profile_file.h"

namespace tessaro {
namespace {

struct Key {
    const char* section;
    const char* key;
    std::string Settings::*text;  // a text setting, or
    bool Settings::*flag;         // a flag
    std::size_t limit;            // texts: characters kept
};

constexpr std::size_t kAnyLength = std::string::npos;

// The file's order.
const std::array<Key, 14> kKeys{{
    {"midi", "device", &Settings::device, nullptr, kAnyLength},
    {"midi", "disableout", nullptr, &Settings::disableout, 0},
    {"startup", "load_last_tessarofile", nullptr, &Settings::load_last_tessarofile, 0},
    {"startup", "last_tessarofile", &Settings::last_tessarofile, nullptr, kSettingsPathLimit},
    {"startup", "load_last_device", nullptr, &Settings::load_last_device, 0},
    {"startup", "last_device", &Settings::last_device, nullptr, kSettingsPathLimit},
    {"startup", "restore_fader", nullptr, &Settings::restore_fader, 0},
    {"startup", "remeber_windows", nullptr, &Settings::remeber_windows, 0},
    {"lj", "send_hotkeys", nullptr, &Settings::send_hotkeys, 0},
    {"lj", "auto_update", nullptr, &Settings::auto_update, 0},
    {"lj", "enable_dmxin", nullptr, &Settings::enable_dmxin, 0},
    {"onexit", "autosave", nullptr, &Settings::autosave, 0},
    {"onexit", "reset_device", nullptr, &Settings::reset_device, 0},
    {"view", "view_showstatus", nullptr, &Settings::view_showstatus, 0},
}};

}  // namespace

SettingsFile::SettingsFile(std::string folder)
    : path_(platform::Utf8FromPath(platform::PathFromUtf8(folder) / kSettingsFileName)) {}

// Every key in order through `get(section, key)`, which answers "" for a missing key; the
// messages of the flags refused.
template <typename Get>
std::vector<std::string> LoadKeys(Settings& settings, Get&& get) {
    const Settings defaults;
    std::vector<std::string> refused;
    for (const Key& k : kKeys) {
        if (k.text != nullptr) {
            std::string value = get(k.section, k.key);
            if (k.limit != kAnyLength) value = Utf8Prefix(value, k.limit);
            settings.*k.text = std::move(value);
        } else {
            const std::string text = get(k.section, k.key);
            const auto value = ParseInt(text);
            settings.*k.flag = value ? *value != 0 : defaults.*k.flag;
            // An empty value is a key left blank, read as missing.
            if (!value && !text.empty()) {
                refused.push_back(SettingRefused(k.key, text, "write 1 (on) or 0 (off)", k.section,
                                                 k.key, defaults.*k.flag ? "1" : "0"));
            }
        }
    }
    return refused;
}

std::vector<std::string> SettingsFile::Load(Settings& settings) const {
    // Read once, before any field changes: a file that cannot be read leaves them all.
    return LoadFromText(platform::ReadProfileText(path_), settings);
}

std::vector<std::string> SettingsFile::LoadFromText(const std::optional<std::string>& text,
                                                    Settings& settings) {
    return LoadKeys(settings, [&](const char* section, const char* key) {
        return platform::ProfileStringInText(text, section, key, "");
    });
}

void SettingsFile::Save(const Settings& settings) const {
    // One write for all keys: each write of a key is a whole safe rewrite of the file.
    std::vector<platform::ProfileEntry> entries;
    entries.reserve(kKeys.size() + 3);
    for (const Key& k : kKeys) {
        entries.push_back({k.section, k.key,
                           k.text != nullptr ? settings.*k.text : (settings.*k.flag ? "1" : "0")});
    }
    for (const auto& [key, value] : OlaSettingsLines(settings)) {
        entries.push_back({kOlaSection, key, value});
    }
    if (!platform::WritePrivateProfileStrings(entries, path_)) {
        throw TessaroError("Unable to write to " + path_);
    }
}

std::vector<std::string> SettingsFile::LoadOla(Settings& settings) const {
    const std::optional<std::string> text = platform::ReadProfileText(path_);
    return LoadOlaSettings(
        [&](const char* key) { return platform::ProfileStringInText(text, kOlaSection, key, ""); },
        settings);
}

std::string DefaultSettingsFolder() {
    const std::string program = ProgramFolder();
    if (FolderWritable(program)) return program;
    // An installed program: its folder belongs to the system, the settings to the user.
    const std::string own = UserConfigFolder();
    std::error_code ec;
    std::filesystem::create_directories(platform::PathFromUtf8(own), ec);
    return own;
}

}  // namespace tessaro
